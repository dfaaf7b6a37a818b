// The three collections every measurement is held in: velocity samples,
// points, and cycles of points. Items are plain values stored contiguously;
// the stream forms are those of the measurement files (little-endian Int32
// counts, Doubles, no padding).
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/sysutils.h"

namespace qmx {

class TStream;
class TStrings;

// Progress display of long stream operations (the shared percentage window).
// The default does nothing.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void Show(int count) {}
    virtual void Step() {}
    virtual void Close() {}
    // Lets the window system process pending messages.
    virtual void ProcessMessages() {}
};

// A point value that was not measured.
inline constexpr double kNoValue = 1e12;
// What screens, reports and text exports show in its place.
inline constexpr std::string_view kNoValueText = "--";
inline bool IsNoValue(double x) { return std::fabs(x) >= kNoValue; }
// The text of a point value: kNoValueText when it was not measured, else
// what `format` makes of it.
template <class Format>
std::string MeasuredText(double x, Format&& format) {
    return IsNoValue(x) ? std::string(kNoValueText) : format(x);
}

// Lists longer than this step the progress once per 100 items.
inline constexpr int kProgressLongList = 20000;

// Maximum of the progress bar for a count: the count, or for a long list the
// count divided by 100, rounded.
int ProgressMaximum(int count);

// Window-free state of the shared progress window: a bar from 0 to Maximum that
// exists between Show and Close; steps while it is closed do nothing.
class TProgressState : public IProgress {
public:
    void Show(int count) override;
    void Step() override;
    void Close() override;
    void ProcessMessages() override;

    bool Visible() const { return visible_; }
    int Maximum() const { return maximum_; }
    int Position() const { return position_; }
    int ShowCount() const { return shows_; }
    int StepCount() const { return steps_; }  // steps taken while shown
    int ProcessMessagesCount() const { return messages_; }

private:
    bool visible_ = false;
    int maximum_ = 0;
    int position_ = 0;
    int shows_ = 0;
    int steps_ = 0;
    int messages_ = 0;
};

// ---- velocity samples ------------------------------------------------------
struct TVelValueItem {
    double Value = 0;
    void Assign(const TVelValueItem& source) { Value = source.Value; }
    bool operator==(const TVelValueItem&) const = default;
};

class TVelValue {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // The reference stays valid until the list next grows or shrinks.
    TVelValueItem& Add();
    TVelValueItem& GetItem(int index);  // EListError out of range
    const TVelValueItem& GetItem(int index) const;
    TVelValueItem& operator[](int index) { return GetItem(index); }
    const TVelValueItem& operator[](int index) const { return GetItem(index); }
    void Delete(int index);  // EListError out of range
    void Clear() { items_.clear(); }
    void Assign(const TVelValue& source) { items_ = source.items_; }
    void Reserve(int n) { items_.reserve(static_cast<size_t>(n)); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Count (Int32) and 8 bytes per sample.
    void SaveToStream(TStream& stream) const;
    // Appends the stream's samples; EReadError when the stream is too short
    // for the count it announces (nothing is appended then).
    void LoadFromStream(TStream& stream, IProgress* progress = nullptr);

    bool operator==(const TVelValue&) const = default;

private:
    std::vector<TVelValueItem> items_;
};

// ---- points ----------------------------------------------------------------
struct TPunktItem {
    double Dystans = 0;  // target or position (or the sample of a one-quantity run)
    double Xa = 0;  // first measured value (forward run)
    double Xr = 0;  // second measured value (backward run)
    void Assign(const TPunktItem& source) { *this = source; }
    bool operator==(const TPunktItem&) const = default;
};

class TPunkt {
public:
    TPunkt() = default;
    // A copy owns its points (the source's are copied at once).
    TPunkt(const TPunkt& source);
    TPunkt& operator=(const TPunkt& source);
    TPunkt(TPunkt&&) noexcept = default;
    TPunkt& operator=(TPunkt&&) noexcept = default;

    int Count() const { return static_cast<int>(Items().size()); }
    // The reference stays valid until the list next grows or shrinks, or is
    // shared (Share) and then changed.
    TPunktItem& Add() { return Writable().emplace_back(); }
    TPunktItem& GetItem(int index);  // EListError out of range
    const TPunktItem& GetItem(int index) const {
        const TItems& items = Items();
        if (index < 0 || static_cast<size_t>(index) >= items.size()) IndexError(index);
        return items[static_cast<size_t>(index)];
    }
    TPunktItem& operator[](int index) { return GetItem(index); }
    const TPunktItem& operator[](int index) const { return GetItem(index); }
    void SetItem(int index, const TPunktItem& item);  // EListError out of range
    void Delete(int index);  // EListError out of range
    // A store this list alone holds keeps its room for the next points.
    void Clear() {
        if (items_ && items_.use_count() == 1) items_->clear();
        else items_.reset();
    }
    void Assign(const TPunkt& source) { *this = source; }
    void Reserve(int n) { Writable().reserve(static_cast<size_t>(n)); }

    // Takes the source's points without copying them: the two lists hold one
    // store until either of them is changed, which then copies it first. A
    // long list that equals another (a one-axis run's side axes, the targets
    // read with the run) costs nothing while it stays the same.
    void Share(const TPunkt& source) {
        if (&source != this) items_ = source.items_;
    }
    // Both lists hold the same store (and so the same points).
    bool SharesWith(const TPunkt& other) const { return items_ && items_ == other.items_; }

    // What a list holds at one moment. While a key is kept its store is
    // shared, so any change to the list (even one that writes the same
    // values back) first gives the list a store of its own: a list still
    // holding the key's store holds exactly the points it held then.
    class TStoreKey {
    public:
        TStoreKey() = default;

    private:
        friend class TPunkt;
        explicit TStoreKey(std::shared_ptr<const std::vector<TPunktItem>> store) : store_(std::move(store)) {}
        std::shared_ptr<const std::vector<TPunktItem>> store_;
    };
    TStoreKey Key() const { return TStoreKey(items_); }
    bool Holds(const TStoreKey& key) const { return key.store_ == items_; }

    // Replaces every point p by f(p). A shared store is not copied first and
    // then changed: the results go straight into this list's own store, one
    // pass over the points instead of two.
    template <class F>
    void Transform(F f) {
        if (!items_) return;
        if (items_.use_count() == 1) {
            for (TPunktItem& p : *items_) p = f(std::as_const(p));
            return;
        }
        auto own = std::make_shared<TItems>();
        own->reserve(items_->size());
        for (const TPunktItem& p : *items_) own->push_back(f(p));
        items_ = std::move(own);
    }

    // Changing access copies a shared store first.
    auto begin() { return Writable().begin(); }
    auto end() { return Writable().end(); }
    auto begin() const { return Items().begin(); }
    auto end() const { return Items().end(); }

    // Count (Int32) and Dystans, Xa, Xr per point (24 bytes).
    void SaveToStream(TStream& stream, IProgress* progress = nullptr) const;
    // Appends the stream's points; EReadError when the stream is too short for
    // the count it announces (nothing is appended then).
    void LoadFromStream(TStream& stream, IProgress* progress = nullptr);

    // One line per point: Dystans in the general format (15 digits).
    void SaveToStrings(TStrings& lines, const TFormatSettings& fs = LocaleFormatSettings()) const;
    // Line i sets the Dystans of point i, a point being appended per line;
    // EConvertError for a line that is not a number.
    void LoadFromStrings(const TStrings& lines, const TFormatSettings& fs = LocaleFormatSettings());

    bool operator==(const TPunkt& other) const { return SharesWith(other) || Items() == other.Items(); }

private:
    using TItems = std::vector<TPunktItem>;
    static inline const TItems kNoItems{};
    [[noreturn]] static void IndexError(int index);
    const TItems& Items() const { return items_ ? *items_ : kNoItems; }
    // The store, made or copied so that this list alone holds it.
    TItems& Writable() { return items_ && items_.use_count() == 1 ? *items_ : OwnStore(); }
    TItems& OwnStore();

    std::shared_ptr<TItems> items_;
};

// True when some point's Xr is the no-value mark 1e12 (a backward value is
// missing); false for an empty list.
bool AnyPointInvalid(const TPunkt& points);

// ---- cycles ----------------------------------------------------------------
struct TCyklItem {
    TPunkt Punkt;  // the measured axis
    TPunkt Punkt_X;  // the two other axes of a three-axis run
    TPunkt Punkt_Y;
    void Assign(const TCyklItem& source);
    bool operator==(const TCyklItem&) const = default;
};

// Pages whose cycle lists may be three-axis: positioning, its report and
// table, and MPS.
bool IsThreeAxisMode(int programMode);

class TCykl {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // The reference stays valid until the list next grows or shrinks.
    TCyklItem& Add();
    TCyklItem& GetItem(int index);  // EListError out of range
    const TCyklItem& GetItem(int index) const;
    TCyklItem& operator[](int index) { return GetItem(index); }
    const TCyklItem& operator[](int index) const { return GetItem(index); }
    void Delete(int index);  // EListError out of range
    void Clear() { items_.clear(); }
    void Assign(const TCykl& source) { items_ = source.items_; }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Count, then per cycle the stream of Punkt, and for a three-axis run on a
    // three-axis page also those of Punkt_X and Punkt_Y. The stream does not
    // record which: writer and reader go by positioning3D and programMode.
    void SaveToStream(TStream& stream, bool positioning3D, int programMode, IProgress* progress = nullptr) const;
    // Appends the stream's cycles. On a three-axis page read as one-axis,
    // Punkt_X and Punkt_Y become copies of Punkt; on other pages they stay
    // empty. EReadError when the stream ends early.
    void LoadFromStream(TStream& stream, bool positioning3D, int programMode, IProgress* progress = nullptr);

    bool operator==(const TCykl&) const = default;

private:
    std::vector<TCyklItem> items_;
};

// True when cycle n (0-based) exists and its Punkt list holds a point; false
// for any other n, negative ones included.
bool CycleHasPoints(const TCykl& cycles, int n);

}  // namespace qmx
