/*
 * Implements the chart engine's reference lists: per-point visuals, data sources, series, axes and
 * tools. Lists that may own entries keep an ownership flag beside each pointer and delete only
 * what is flagged. Several removals take the entry out of the list before they delete or notify,
 * so code called back from there sees a list that no longer holds it. Series lists can watch their
 * series for being freed, and tools enter and leave their list through SetParentTools alone.
 */
#include "charts/engine/series.h"

#include <algorithm>
#include <utility>

#include "charts/engine/chart.h"
#include "charts/engine/series_lists_p.h"
#include "platform/components/strings.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

// Does not return, so callers can use it as a plain guard before indexing.
[[noreturn]] void IndexError(int index) { throw EListError("List index out of bounds (" + IntToStr(index) + ")"); }

}  // namespace

// ---- per-point visual objects ----------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TSeriesPointVisual, TPersistent)
    .Bool("Enabled", &TSeriesPointVisual::Enabled).Default(true)
QMX_END_CLASS()
// clang-format on

void TSeriesPointVisual::Assign(const TPersistent& source) {
    // Only the switch is copied; owner and block stay those of the target.
    if (const auto* v = dynamic_cast<const TSeriesPointVisual*>(&source)) {
        Enabled = v->Enabled;
        return;
    }
    TPersistent::Assign(source);
}

// Leaves the slot in place as an empty entry, so the indexes of later points do not move.
void TVisualsList::Release(Entry& e) {
    if (e.Owned) delete e.Visual;
    e = Entry{};
}

// Callers must have rejected negative indexes. Storing at index 5 in a list of 2 grows it to 6,
// with entries 2 to 4 empty.
void TVisualsList::Store(int index, TSeriesPointVisual* visual, bool owned) {
    if (index >= Count()) items_.resize(static_cast<size_t>(index) + 1);
    Entry& e = items_[static_cast<size_t>(index)];
    // Storing the entry again must not free it.
    if (e.Visual != visual) Release(e);
    e = Entry{visual, owned};
}

TSeriesPointVisual* TVisualsList::Existing(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)].Visual;
}

TSeriesPointVisual* TVisualsList::GetItem(int index) {
    if (index < 0) return nullptr;
    if (TSeriesPointVisual* v = Existing(index)) return v;
    if (!template_ || !template_->Enabled) return nullptr;
    // The smart pointer holds the new object until its type is checked and its settings are
    // copied, so an early return or an exception frees it.
    std::unique_ptr<TObject> made(template_->ClassInfo().CreateInstance(template_->Owner()));
    auto* copy = dynamic_cast<TSeriesPointVisual*>(made.get());
    if (!copy) return nullptr;
    copy->Assign(*template_);
    made.release();
    // The copy keeps the template's owner, but only this list holds it.
    Store(index, copy, true);
    return copy;
}

void TVisualsList::SetItem(int index, TSeriesPointVisual* visual) {
    if (index < 0) IndexError(index);
    // Ownership is settled here, once, by comparing the visual's owner with the series; Release
    // later looks only at the stored flag.
    if (visual) Store(index, visual, visual->Owner() == &series_);
    else if (index < Count()) Release(items_[static_cast<size_t>(index)]);
    series_.Repaint();
}

void TVisualsList::DeleteItem(int index) {
    if (index < 0 || index >= Count()) IndexError(index);
    // Released before the erase, as erasing an entry does not delete its visual. Later entries
    // then move down by one, unlike clearing an entry with SetItem.
    Release(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
}

void TVisualsList::DeleteItems(int start, int quantity) {
    if (start < 0 || quantity <= 0 || start >= Count()) return;
    // Compared by subtraction so that a huge quantity cannot overflow start + quantity. With 5
    // entries, start 3 and quantity 10, 2 is less than 10 and end becomes 5.
    const int end = Count() - start < quantity ? Count() : start + quantity;
    for (int i = start; i < end; ++i) Release(items_[static_cast<size_t>(i)]);
    items_.erase(items_.begin() + start, items_.begin() + end);
}

void TVisualsList::Exchange(int a, int b) {
    // The smaller index is the negative one, or the more negative of two, and is the one reported.
    if (a < 0 || b < 0) IndexError(std::min(a, b));
    const int need = std::max(a, b) + 1;
    if (need > Count()) items_.resize(static_cast<size_t>(need));
    // The ownership flag travels with the pointer. Exchanging 1 and 4 in a list of 3 grows it to 5
    // and leaves entry 1 empty.
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
}

void TVisualsList::Clear() {
    // The entries move to a local vector first, so the list is already empty while the visuals are
    // being destroyed.
    std::vector<Entry> items;
    items.swap(items_);
    for (Entry& e : items) Release(e);
}

// ---- data sources ---------------------------------------------------------------------------
TComponent* TDataSourcesList::Get(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return items_[static_cast<size_t>(index)];
}

int TDataSourcesList::IndexOf(const TComponent* source) const {
    const auto it = std::find(items_.begin(), items_.end(), source);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TDataSourcesList::Add(TComponent* source) {
    items_.push_back(source);
    return Count() - 1;
}

// The series does the checking and the adding; the result is its answer, -1 for a source that was
// already listed.
int TDataSourcesList::AddChecked(TComponent* source) { return owner_.AddDataSource(source, false); }

void TDataSourcesList::Delete(int index) {
    // Get also checks the range, so a bad index raises before anything has changed.
    TComponent* source = Get(index);
    // The entry is gone before the series hears of it, so the series never
    // finds it again as its current source.
    items_.erase(items_.begin() + index);
    owner_.RemoveDataSource(source);
}

void TDataSourcesList::Remove(TComponent* source) {
    const int i = IndexOf(source);
    if (i >= 0) Delete(i);
}

// Erases every entry equal to source, where Remove takes out only the first.
void TDataSourcesList::RemoveSilently(const TComponent* source) { std::erase(items_, source); }

void TDataSourcesList::Clear() {
    TChartSeries& series = owner_.DataSourcesSeries();
    // Walks a copy, so a source that changes this list while unlinking cannot disturb the loop.
    // Sources that are not series have no dependants to leave.
    for (TComponent* c : std::vector<TComponent*>(items_))
        if (auto* source = dynamic_cast<TChartSeries*>(c)) source->RemoveLinkedSeries(series);
    // From the end, as each removal may change the series' sources.
    while (!items_.empty()) Delete(Count() - 1);
    // Points that came from the sources have no origin any more once the list is empty.
    if (!series.HasOwnPoints) series.ClearPoints();
}

// ---- series lists ---------------------------------------------------------------------------
class TCustomSeriesList::TFreeWatch : public TComponent {
public:
    // Has no component owner; the list's unique_ptr decides how long it lives.
    explicit TFreeWatch(TCustomSeriesList& list) : TComponent(nullptr), list_(list) {}

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        // Other notifications are ignored; only a removal makes the list drop entries.
        if (operation == opRemove && component) list_.Forget(component);
    }

private:
    TCustomSeriesList& list_;
};

bool SeriesListEnumerator::MoveNext() {
    // The start index -1 makes an empty list stop at once (-1 >= -1). With two entries the index
    // goes to 0 and 1, then the call answers false.
    if (index_ >= list_->Count() - 1) return false;
    ++index_;
    return true;
}

// Raises EListError before the first MoveNext, as the index is still -1.
TChartSeries* SeriesListEnumerator::Current() const { return list_->Get(index_); }

TCustomSeriesList::TCustomSeriesList(TComponent* owner, bool forgetFreed) : owner_(owner) {
    if (forgetFreed) watch_ = std::make_unique<TFreeWatch>(*this);
}

TCustomSeriesList::~TCustomSeriesList() {
    // The series outlive the list, so each must forget the watch before it is destroyed; otherwise
    // a series freed later would notify a dead object.
    if (watch_)
        for (TChartSeries* s : items_) s->RemoveFreeNotification(watch_.get());
}

void TCustomSeriesList::Watch(TChartSeries* series) {
    if (watch_ && series) series->FreeNotification(watch_.get());
}

void TCustomSeriesList::Unwatch(TChartSeries* series) {
    // A series may be listed more than once, and the watch stays until its last entry is gone.
    // Callers must therefore change items_ before calling this.
    if (watch_ && series && IndexOf(series) < 0) series->RemoveFreeNotification(watch_.get());
}

void TCustomSeriesList::Forget(TComponent* freed) {
    // The series is being freed: only its address is compared.
    std::erase_if(items_, [freed](TChartSeries* s) { return static_cast<TComponent*>(s) == freed; });
}

TChartSeries* TCustomSeriesList::Get(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return items_[static_cast<size_t>(index)];
}

void TCustomSeriesList::Put(int index, TChartSeries* series) {
    TChartSeries* old = Get(index);
    items_[static_cast<size_t>(index)] = series;
    // Watching the new series before unwatching the old one also works when both are the same:
    // Unwatch still finds it listed and keeps the watch.
    Watch(series);
    Unwatch(old);
}

TChartSeries* TCustomSeriesList::Last() const {
    // An empty list has no valid index to report, so the message shows -1.
    if (items_.empty()) IndexError(-1);
    return items_.back();
}

int TCustomSeriesList::IndexOf(const TChartSeries* series) const {
    const auto it = std::find(items_.begin(), items_.end(), series);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TCustomSeriesList::Add(TChartSeries* series) {
    items_.push_back(series);
    Watch(series);
    return Count() - 1;
}

void TCustomSeriesList::Insert(int index, TChartSeries* series) {
    // An index equal to Count is allowed and appends.
    if (index < 0 || index > Count()) IndexError(index);
    items_.insert(items_.begin() + index, series);
    Watch(series);
}

void TCustomSeriesList::Delete(int index) {
    TChartSeries* old = Get(index);
    items_.erase(items_.begin() + index);
    Unwatch(old);
}

int TCustomSeriesList::Remove(TChartSeries* series) {
    const int i = IndexOf(series);
    if (i >= 0) Delete(i);
    return i;
}

void TCustomSeriesList::Exchange(int a, int b) {
    // Both calls are there only for their range checks, which run before anything is swapped. The
    // set of series stays the same, so no watch changes.
    Get(a);
    Get(b);
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
}

void TCustomSeriesList::Clear() {
    std::vector<TChartSeries*> items;
    // The list must be empty before Unwatch runs, as Unwatch keeps the watch of any series it
    // still finds listed.
    items.swap(items_);
    for (TChartSeries* s : items) Unwatch(s);
}

void TCustomSeriesList::Assign(const TCustomSeriesList& source) {
    // Without this test, Clear would empty the source before it is copied.
    if (&source == this) return;
    Clear();
    for (TChartSeries* s : source.items_) Add(s);
}

void TCustomSeriesList::ClearSeriesPoints() {
    for (int i = 0; i < Count(); ++i) items_[static_cast<size_t>(i)]->ClearPoints();
}

// Made without forgetFreed, so this list does not drop a freed series by itself. The groups get
// the list's address, through which they turn members into indexes.
TChartSeriesList::TChartSeriesList(TComponent* chart)
    : TCustomSeriesList(chart), groups_(std::make_unique<TSeriesGroups>(chart, this)) {}

// Defined here because the header only forward-declares TSeriesGroups, and unique_ptr needs the
// complete type to delete it.
TChartSeriesList::~TChartSeriesList() = default;

TSeriesGroup& TChartSeriesList::AddGroup(const std::string& name) {
    TSeriesGroup& group = *groups_->AddAs<TSeriesGroup>();
    // Replaces the numbered name that the group's constructor gave it.
    group.SetName(name);
    return group;
}

bool TChartSeriesList::AllSeriesActive() const {
    return std::all_of(Items().begin(), Items().end(), [](const TChartSeries* s) { return s->GetActive(); });
}

void TChartSeriesList::SetAllActive(bool value) {
    for (int i = 0; i < Count(); ++i) Get(i)->SetActive(value);
}

void TChartSeriesList::ResolveGroupMembers() { groups_->ResolveMembers(*this); }

// ---- axes -----------------------------------------------------------------------------------
TChartAxis& TChartAxes::GetAxis(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return *items_[static_cast<size_t>(index)].Axis;
}

int TChartAxes::IndexOf(const TChartAxis* axis) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)].Axis == axis) return i;
    return -1;
}

TChartAxis& TChartAxes::Add(std::unique_ptr<TChartAxis> axis) {
    TChartAxis& a = *axis;
    // The flag records that Remove and Clear must delete this axis; AddShared stores false, and
    // those entries are only dropped.
    items_.push_back({axis.release(), true});
    return a;
}

void TChartAxes::AddShared(TChartAxis& axis) { items_.push_back({&axis, false}); }

void TChartAxes::Remove(TChartAxis& axis) {
    const int i = IndexOf(&axis);
    if (i < 0) return;
    // Copied, because the erase invalidates the element. The axis is out of the list before its
    // destructor runs.
    const Entry e = items_[static_cast<size_t>(i)];
    items_.erase(items_.begin() + i);
    if (e.Owned) delete e.Axis;
}

void TChartAxes::Clear() {
    // Takes the first entry afresh each time instead of iterating, so the loop stays valid if an
    // axis' destructor changes the list.
    while (!items_.empty()) {
        const Entry e = items_.front();
        items_.erase(items_.begin());
        if (e.Owned) delete e.Axis;
    }
}

void TChartAxes::SetFastCalc(bool value) {
    fastCalc_ = value;
    // The axes ask the chart for the switch, which answers from here.
    for (const Entry& e : items_) e.Axis->BindPixelFunctions();
}

// ---- tools and animations -------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TChartTool, TComponent)
    .Bool("Active", &TChartTool::GetActive, &TChartTool::SetActive).Default(true)
QMX_END_CLASS()
// clang-format on

TChartTool::~TChartTool() { SetParentTools(nullptr); }

void TChartTool::SetParentTools(TChartTools* tools) {
    // Joining the same list again changes nothing, so the tool keeps its position there.
    if (tools == parent_) return;
    if (parent_) std::erase(parent_->items_, this);
    parent_ = tools;
    if (parent_) parent_->items_.push_back(this);
}

TChartTool& TChartTools::GetTool(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return *items_[static_cast<size_t>(index)];
}

int TChartTools::IndexOf(const TChartTool* tool) const {
    const auto it = std::find(items_.begin(), items_.end(), tool);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TChartTools::AddTool(TChartTool& tool) {
    // Also a list of no chart is the tool's list, so a freed tool leaves it.
    tool.SetParentTools(this);
}

void TChartTools::Remove(TChartTool& tool) {
    // A tool that belongs to another list is left alone.
    if (tool.ParentTools() == this) tool.SetParentTools(nullptr);
}

void TChartTools::Clear() {
    while (!items_.empty()) {
        TChartTool* tool = items_.front();
        // Detached before the delete, so the destructor finds no parent and does not touch the
        // list again.
        Remove(*tool);
        delete tool;
    }
}

void TChartTools::NotifyTools(TChartToolEvent event) const {
    // A tool may leave the list while it is told.
    const std::vector<TChartTool*> tools(items_);
    // The address is looked up before the tool is used, so one that left or was freed during the
    // pass is never dereferenced. Activity is tested at the tool's own turn, so an earlier tool
    // can still switch it off.
    for (TChartTool* t : tools)
        if (IndexOf(t) >= 0 && t->GetActive()) t->ChartEvent(event);
}

// ---- free procedures ------------------------------------------------------------------------
void ShowErrorMessage(IDialogService* dialogs, const std::string& text) {
    if (!dialogs) return;
    // The box shows at most 1023 characters.
    constexpr int kMaxChars = 1023;
    // Counts UTF-8 characters while end moves in bytes. Each round takes one byte and then its
    // continuation bytes (10xxxxxx), so a two-byte letter moves end by 2 and chars by 1, and the
    // cut falls between characters.
    size_t end = 0;
    int chars = 0;
    while (end < text.size() && chars < kMaxChars) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        ++chars;
    }
    dialogs->MessageBox(text.substr(0, end), "", TMsgButtons::OK, TMsgIcon::Error);
}

void FillSeriesStrings(TStrings& strings, const TCustomSeriesList& list, bool useTitles) {
    strings.BeginUpdate();
    // Ends the update on every way out, also when adding a line raises an exception.
    struct TEndUpdate {
        TStrings& s;
        ~TEndUpdate() { s.EndUpdate(); }
    } end{strings};
    for (TChartSeries* series : list) {
        // At design time this lists a series even when it is hidden from the editor, unless it is
        // a sub-component; the Internal test below still overrules it.
        const bool designerShows = series->IsDesigning() && !series->ComponentStyle().Contains(csSubComponent);
        if (series->Internal || !(series->GetShowInEditor() || designerShows)) continue;
        strings.AddObject(useTitles ? SeriesTitleOrName(*series) : series->GetName(), series);
    }
}

}  // namespace qmx
