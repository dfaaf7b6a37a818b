// Components (named, owned, notified when others go away) and collections of
// persistent items.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/typinfo.h"

namespace qmx {

class TReader;
class TWriter;
class TCollection;

// "A component named X already exists", "'X' is not a valid component name"
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

enum TOperation { opInsert, opRemove };

enum TComponentStateItem {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateItem>;

enum TComponentStyleItem { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = TSet<TComponentStyleItem>;

// A component owns the components created with it as owner and frees them
// when it is destroyed (newest first). Components are heap objects: an owned
// one is freed by its owner (or by `delete`, which removes it from the owner);
// one without an owner is freed by whoever created it.
// The base destructor runs after the derived parts are gone, so a class that
// must hear of its owned components going (Notification), or whose owned
// components use it while they go, calls Destroying() and
// DestroyComponents() first thing in its own destructor.
class TComponent : public TPersistent {
    QMX_DECLARE_CLASS(TComponent)
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // ---- name and ownership ----
    const std::string& GetName() const { return name_; }
    // Empty or a valid identifier, unique among the owner's components
    // (case-insensitive); EComponentError otherwise.
    void SetName(const std::string& name);
    TComponent* Owner() const { return owner_; }
    TPersistent* GetOwner() const override;
    std::string GetNamePath() const override;
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;  // EListError out of range
    // Position in the owner's list (-1 without owner).
    int ComponentIndex() const;
    void SetComponentIndex(int index);
    // Owned component by name (ASCII case-insensitive), nullptr when none.
    TComponent* FindComponent(std::string_view name) const;
    // Moves ownership.
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees all owned components.
    void DestroyComponents();

    // ---- state ----
    TComponentState ComponentState() const { return state_; }
    TComponentStyle ComponentStyle() const { return style_; }
    bool IsLoading() const { return state_.Contains(csLoading); }
    bool IsDesigning() const { return state_.Contains(csDesigning); }
    bool IsDestroying() const { return state_.Contains(csDestroying); }
    // Sets csDesigning here and on the owned components.
    void SetDesigning(bool value, bool setChildren = true);
    void SetInline(bool value);
    void SetSubComponent(bool value);
    // Sets csDestroying here and on the owned components.
    void Destroying();

    // ---- free notification ----
    // `component` receives Notification(this, opRemove) when this is destroyed
    // (and vice versa).
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    int Tag = 0;

    // ---- streaming hooks ----
    // Called once the whole tree has been read and references fixed up.
    virtual void Loaded();
    // Reads the properties and children of this component from the reader.
    virtual void ReadState(TReader& reader);
    virtual void WriteState(TWriter& writer);
    // The children to write with this component (default: none; a root that
    // streams its owned components lists them here).
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);
    // Owner and parent to give to the children read from the stream.
    virtual TComponent* GetChildOwner();
    virtual TComponent* GetChildParent();
    virtual void SetChildOrder(TComponent* child, int order);
    // Visual parent (distinct from the owner); components without one return nullptr.
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* parent);
    // Adds or clears state flags during streaming.
    void SetLoading(bool value);
    void SetReading(bool value);
    void SetWriting(bool value);

protected:
    // `component` was inserted into or is being removed from this component's
    // owned list, or is being destroyed while this component asked to know.
    // The base class drops free notifications and forwards to the owned
    // components.
    virtual void Notification(TComponent* component, TOperation operation);
    // Checks a new name before SetName stores it.
    virtual void ValidateRename(TComponent* component, std::string_view curName, std::string_view newName);
    void ValidateContainer(TComponent* component);
    void ChangeName(const std::string& newName) { name_ = newName; }
    void IncludeState(TComponentStateItem item) { state_.Include(item); }
    void ExcludeState(TComponentStateItem item) { state_.Exclude(item); }

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void RemoveNotification(TComponent* component);
    void NotifyAll(TComponent* component, TOperation operation);

    std::string name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    TComponentState state_;
    TComponentStyle style_{csInheritable};
};

// ---- collections -------------------------------------------------------------
class TCollectionItem : public TPersistent {
    QMX_DECLARE_CLASS(TCollectionItem)
public:
    // Adds itself to the collection (when given).
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;

    TCollection* Collection() const { return collection_; }
    // Moves the item to another collection (nullptr: detach).
    void SetCollection(TCollection* collection);
    int Index() const;  // -1 without collection
    void SetIndex(int index);
    int ID() const { return id_; }
    virtual std::string GetDisplayName() const;  // default: the class name
    virtual void SetDisplayName(const std::string& value);
    std::string GetNamePath() const override;
    TPersistent* GetOwner() const override;

protected:
    // Tells the collection (Update(this), or Update(nullptr) with allItems).
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollection : public TPersistent {
    QMX_DECLARE_CLASS(TCollection)
public:
    // Items are created as instances of itemClass (a TCollectionItem class).
    explicit TCollection(const TClassInfo& itemClass, TPersistent* owner = nullptr);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    const TClassInfo& ItemClass() const { return *itemClass_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* Items(int index) const;  // EListError out of range
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;
    template <class I>
    I* ItemAs(int index) const {
        return static_cast<I*>(Items(index));
    }
    template <class I>
    I* AddAs() {
        return static_cast<I*>(Add());
    }

    // Clears and copies the source collection's items (each via Assign).
    void Assign(const TPersistent& source) override;
    TPersistent* GetOwner() const override { return owner_; }
    std::string GetNamePath() const override;
    // The published name of this collection in its owner (for name paths).
    void SetPropName(std::string name) { propName_ = std::move(name); }

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }
    // Called with an item that changed, or nullptr when the whole collection
    // changed; suppressed while updating (and called once at EndUpdate).
    std::function<void(TCollection& sender, TCollectionItem* item)> OnUpdate;

protected:
    virtual void Update(TCollectionItem* item);
    virtual void Notify(TCollectionItem* item, TCollectionNotification action);
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);

    const TClassInfo* itemClass_;
    TPersistent* owner_;
    std::vector<TCollectionItem*> items_;
    std::string propName_;
    int nextId_ = 0;
    int updateCount_ = 0;
};

}  // namespace qmx
