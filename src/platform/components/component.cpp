/*
 * Keeps a tree of named components that own one another, and collections of persistent items that
 * tell their owner about changes. A component enters or leaves an owner's list through Insert and
 * Remove, which change the list and the child's owner pointer together. Notification runs from the
 * owner down through what it owns, and an opRemove also cuts free-notification links on its way.
 * Collections follow the same pattern with InsertItem and RemoveItem, while an update counter
 * holds callbacks back until the outermost EndUpdate.
 */
#include "platform/components/component.h"

#include <algorithm>

#include "platform/components/component_stream.h"

namespace qmx {

namespace typinfo_detail {
// Both casts give null for a null pointer or an object of another class, so callers can use them
// as a type test.
TComponent* AsComponent(TObject* obj) { return dynamic_cast<TComponent*>(obj); }
TCollection* AsCollection(TObject* obj) { return dynamic_cast<TCollection*>(obj); }
}  // namespace typinfo_detail

namespace {

// ASCII only: "Edit_1" passes, "1Edit" fails on its first character. The empty test must come
// first because s[0] is read next.
bool IsValidIdent(std::string_view s) {
    if (s.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(s[0])) return false;
    return std::all_of(s.begin() + 1, s.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

}  // namespace

// ---- TComponent ------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TComponent, TPersistent)
    .Str("Name", &TComponent::GetName, &TComponent::SetName).NotStored()
    .Int("Tag", &TComponent::Tag).Default(0)
QMX_END_CLASS()
// clang-format on

TComponent::TComponent(TComponent* owner) {
    // Runs before a derived constructor body, so the owner's opInsert handlers meet an object that
    // is still a plain TComponent with an empty name.
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Marks the whole subtree first, so the handlers called below can already see csDestroying.
    Destroying();
    // Tell everyone who asked; they drop their references.
    while (!freeNotifies_.empty()) {
        TComponent* c = freeNotifies_.back();
        freeNotifies_.pop_back();
        // Both halves of the link are gone before the callback. The list therefore shrinks on each
        // pass, whatever the handler does.
        std::erase(c->freeNotifies_, this);
        c->Notification(this, opRemove);
    }
    DestroyComponents();
    // When the owner is freeing its components, Remove has already cleared owner_, so this step is
    // skipped and the owner gets no opRemove from here.
    if (owner_) owner_->RemoveComponent(this);
}

// The first comparison is exact, so "edit1" to "Edit1" still gets stored; ValidateRename lets it
// pass because it ignores case. Nothing changes until both checks have succeeded.
void TComponent::SetName(const std::string& name) {
    if (name == name_) return;
    if (!name.empty() && !IsValidIdent(name)) throw EComponentError("'" + name + "' is not a valid component name");
    // The owner does the checking because the name must be unique in its list. Without an owner
    // the component argument is null, which the base check accepts.
    if (owner_) owner_->ValidateRename(this, name_, name);
    else ValidateRename(nullptr, name_, name);
    ChangeName(name);
}

void TComponent::ValidateRename(TComponent* component, std::string_view curName, std::string_view newName) {
    if (component && !SameText(curName, newName) && !newName.empty()) {
        TComponent* other = FindComponent(newName);
        if (other && other != component)
            throw EComponentError("A component named " + std::string(newName) + " already exists");
    }
}

void TComponent::ValidateContainer(TComponent*) {}

TPersistent* TComponent::GetOwner() const { return owner_; }

std::string TComponent::GetNamePath() const { return name_; }

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto it = std::find(owner_->components_.begin(), owner_->components_.end(), this);
    return it == owner_->components_.end() ? -1 : static_cast<int>(it - owner_->components_.begin());
}

// The index is the final position, clamped to the list. Moving A to 2 in A B C D erases it first
// (B C D) and then inserts it, giving B C A D.
void TComponent::SetComponentIndex(int index) {
    if (!owner_) return;
    auto& list = owner_->components_;
    int cur = ComponentIndex();
    if (cur < 0) return;
    int count = static_cast<int>(list.size());
    if (index < 0) index = 0;
    if (index >= count) index = count - 1;
    if (index == cur) return;
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, this);
}

// Searches the directly owned components only, in list order. An empty name finds nothing, so
// unnamed components cannot be looked up.
TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component) return;
    component->ValidateContainer(this);
    // Checked before the old owner is touched: a name clash throws and leaves the component where
    // it was.
    if (!component->name_.empty()) ValidateRename(component, {}, component->name_);
    if (component->owner_) component->owner_->RemoveComponent(component);
    Insert(component);
    // Design state is only ever added here; a component coming from a designing owner keeps the
    // flag in its new place.
    if (state_.Contains(csDesigning)) component->SetDesigning(true);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->owner_ != this) return;
    // Sent while the component is still listed and owned, so handlers can use it. The object is
    // not freed, and with owner_ cleared its lifetime passes to the caller.
    Notification(component, opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component) {
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::Remove(TComponent* component) {
    std::erase(components_, component);
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // Detaching before the delete keeps the child's destructor from calling back into
        // RemoveComponent. Taking back() afresh on each pass allows a child to free its siblings.
        Remove(c);
        delete c;
    }
}

void TComponent::Destroying() {
    // Also ends repeated calls early, so a component inserted after the flag was set is not marked
    // until its own destructor runs.
    if (state_.Contains(csDestroying)) return;
    state_.Include(csDestroying);
    for (TComponent* c : components_) c->Destroying();
}

void TComponent::SetDesigning(bool value, bool setChildren) {
    if (value) state_.Include(csDesigning);
    else state_.Exclude(csDesigning);
    if (setChildren)
        for (TComponent* c : components_) c->SetDesigning(value, true);
}

void TComponent::SetInline(bool value) {
    if (value) state_.Include(csInline);
    else state_.Exclude(csInline);
}

void TComponent::SetSubComponent(bool value) {
    if (value) style_.Include(csSubComponent);
    else style_.Exclude(csSubComponent);
}

void TComponent::SetLoading(bool value) {
    if (value) state_.Include(csLoading);
    else state_.Exclude(csLoading);
}
void TComponent::SetReading(bool value) {
    if (value) state_.Include(csReading);
    else state_.Exclude(csReading);
}
void TComponent::SetWriting(bool value) {
    if (value) state_.Include(csWriting);
    else state_.Exclude(csWriting);
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    // The link goes both ways so either side can vanish first.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
        component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
    // Only the side that asked gets the flag, although both lists now hold the link.
    state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    RemoveNotification(component);
    component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* component) { std::erase(freeNotifies_, component); }

void TComponent::Notification(TComponent* component, TOperation operation) {
    // An opRemove also comes from RemoveComponent, so a component that merely changes owner loses
    // its links to the old owner and to what that owner holds.
    if (operation == opRemove && component) RemoveFreeNotification(component);
    NotifyAll(component, operation);
}

void TComponent::NotifyAll(TComponent* component, TOperation operation) {
    // The handlers may free components; walk by index and re-clamp.
    int i = ComponentCount() - 1;
    while (i >= 0) {
        components_[static_cast<size_t>(i)]->Notification(component, operation);
        --i;
        // With i at 2 of three children, a handler that frees two leaves a count of 1; i drops to
        // 1 and is then clamped to 0.
        if (i >= ComponentCount()) i = ComponentCount() - 1;
    }
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::ReadState(TReader& reader) { reader.ReadData(*this); }

void TComponent::WriteState(TWriter& writer) { writer.WriteData(*this); }

void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) {}

// For a null owner TReader::ReadData falls back to the root being read, or to the component itself
// when there is no root.
TComponent* TComponent::GetChildOwner() { return nullptr; }
TComponent* TComponent::GetChildParent() { return this; }
void TComponent::SetChildOrder(TComponent*, int) {}
void TComponent::SetParentComponent(TComponent*) {}

// ---- TCollectionItem ---------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TCollectionItem, TPersistent)
QMX_END_CLASS()
// clang-format on

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

// Leaves the collection by itself, which is what makes the "delete items_.back()" loops come to an
// end.
TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* collection) {
    if (collection == collection_) return;
    if (collection_) collection_->RemoveItem(this);
    if (collection) collection->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (!collection_) return -1;
    const auto& items = collection_->items_;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// A negative index is ignored, while one past the end is clamped to the last place.
void TCollectionItem::SetIndex(int index) {
    int cur = Index();
    if (cur < 0 || index < 0 || index == cur) return;
    auto& items = collection_->items_;
    if (index >= static_cast<int>(items.size())) index = static_cast<int>(items.size()) - 1;
    items.erase(items.begin() + cur);
    items.insert(items.begin() + index, this);
    Changed(true);
}

std::string TCollectionItem::GetDisplayName() const { return ClassName(); }
void TCollectionItem::SetDisplayName(const std::string&) { Changed(false); }

std::string TCollectionItem::GetNamePath() const {
    if (!collection_) return ClassName();
    return collection_->GetNamePath() + "[" + IntToStr(Index()) + "]";
}

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

void TCollectionItem::Changed(bool allItems) {
    // Which item changed is not remembered during an update; EndUpdate later reports the
    // collection as a whole.
    if (collection_ && collection_->updateCount_ == 0) collection_->Update(allItems ? nullptr : this);
}

// ---- TCollection ----------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TCollection, TPersistent)
QMX_END_CLASS()
// clang-format on

TCollection::TCollection(const TClassInfo& itemClass, TPersistent* owner) : itemClass_(&itemClass), owner_(owner) {
    if (!itemClass.InheritsFrom(TCollectionItem::StaticClassInfo()))
        throw EInvalidOperation(itemClass.Name() + " is not a collection item class");
}

TCollection::~TCollection() {
    updateCount_ = 1;  // no notifications while going away
    while (!items_.empty()) delete items_.back();
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return items_[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::Add() {
    TObject* obj = itemClass_->CreateInstance(this);
    auto* item = dynamic_cast<TCollectionItem*>(obj);
    if (!item) {
        delete obj;
        throw EInvalidOperation(itemClass_->Name() + " is not a collection item class");
    }
    // An item whose constructor passed the collection on is already listed; one that did not is
    // attached here.
    if (item->collection_ != this) item->SetCollection(this);
    return item;
}

TCollectionItem* TCollection::Insert(int index) {
    // Batches the reports of Add and SetIndex into one. The catch block keeps the counter balanced
    // when either throws.
    BeginUpdate();
    TCollectionItem* item = nullptr;
    try {
        item = Add();
        item->SetIndex(index);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return item;
}

void TCollection::Delete(int index) {
    TCollectionItem* item = Items(index);
    // Handlers get cnDeleting first, then cnExtracting from RemoveItem when the item's destructor
    // runs.
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear() {
    if (items_.empty()) return;
    BeginUpdate();
    while (!items_.empty()) delete items_.back();
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (TCollectionItem* item : items_)
        if (item->id_ == id) return item;
    return nullptr;
}

void TCollection::Assign(const TPersistent& source) {
    const auto* src = dynamic_cast<const TCollection*>(&source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    // Without this test Clear would empty the very list that is about to be copied.
    if (src == this) return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* s : src->items_) Add()->Assign(*s);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TCollection::GetNamePath() const {
    if (!owner_) return ClassName();
    std::string base = owner_->GetNamePath();
    // The published property of the owner that holds this collection.
    std::string name = propName_;
    // Without a set name, the owner's published object properties are searched for the one that
    // returns this collection, giving for example "Grid1.Columns".
    if (name.empty())
        for (const TPropInfo* p : owner_->ClassInfo().Props())
            if (p->Kind == TTypeKind::tkClass && p->GetObj(*owner_) == this) {
                name = p->Name;
                break;
            }
    if (base.empty() || name.empty()) return ClassName();
    return base + "." + name;
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
    Changed();
}

void TCollection::Changed() {
    if (updateCount_ == 0) Update(nullptr);
}

void TCollection::Update(TCollectionItem* item) {
    if (OnUpdate) OnUpdate(*this, item);
}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::InsertItem(TCollectionItem* item) {
    items_.push_back(item);
    item->collection_ = this;
    // Ids come from a counter that only grows, so a removed item's id is not given out again by
    // this collection.
    item->id_ = nextId_++;
    Notify(item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
    Notify(item, cnExtracting);
    std::erase(items_, item);
    item->collection_ = nullptr;
    Changed();
}

}  // namespace qmx
