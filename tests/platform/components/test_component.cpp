// Components (ownership, names, free notification, state) and collections.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "component_fixtures.h"

namespace qmx {
namespace {

using namespace fixtures;

// Records what it is told. Frees its owned components in its own destructor,
// so they go while it is still whole.
class TWatcher : public TComponent {
public:
    explicit TWatcher(TComponent* owner, std::vector<std::string>* log = nullptr) : TComponent(owner), log_(log) {}
    // Tears down in stages: notes the destroying flag, frees the owned components, then logs its
    // own line. Owned components therefore log before their owner, and they go while this class's
    // Notification and log_ still exist.
    ~TWatcher() override {
        // Must be read before the call below, because Destroying() sets the same flag on this
        // component and every entry would then say "owner going".
        const bool ownerGoing = IsDestroying();  // set by the owner's Destroying()
        Destroying();
        DestroyComponents();
        if (log_) log_->push_back("free " + GetName() + (ownerGoing ? " (owner going)" : ""));
    }

protected:
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (log_) log_->push_back(GetName() + (op == opInsert ? " +" : " -") + c->GetName());
    }

private:
    std::vector<std::string>* log_;
};

// Insertions and removals are reported to the newest sibling first and to the owner last. Adding C
// to a root that holds A and B logs "B +", "A +", "Root +"; the name after the sign is blank
// because SetName runs only after the constructor has inserted the component.
TEST(Component, OwnerFreesOwnedComponentsNewestFirst) {
    std::vector<std::string> log;
    auto root = std::make_unique<TWatcher>(nullptr, &log);
    root->SetName("Root");
    auto* a = new TWatcher(root.get(), &log);
    a->SetName("A");
    auto* b = new TWatcher(root.get(), &log);
    b->SetName("B");
    auto* c = new TWatcher(root.get(), &log);
    c->SetName("C");
    // The owner forwards each insertion to the components it has (all told
    // before the new one is named).
    EXPECT_EQ(log, (std::vector<std::string>{"Root +", "A +", "Root +", "B +", "A +", "Root +"}));
    EXPECT_EQ(root->ComponentCount(), 3);
    EXPECT_EQ(b->ComponentIndex(), 1);
    EXPECT_EQ(a->Owner(), root.get());
    log.clear();
    delete b;  // the owner and its other components hear of it
    // "free B" comes first because the watcher's destructor body logs it before the base
    // destructor detaches B from the owner and sends the notices.
    EXPECT_EQ(log, (std::vector<std::string>{"free B", "C -B", "A -B", "Root -B"}));
    log.clear();
    root.reset();
    // No " -" entries appear here: when the owner itself goes, the remaining components are not
    // told about each other.
    EXPECT_EQ(log, (std::vector<std::string>{"free C (owner going)", "free A (owner going)", "free Root"}));
}

TEST(Component, FreeingAnOwnedComponentRemovesItFromItsOwner) {
    TComponent root(nullptr);
    auto* a = new TComponent(&root);
    auto* b = new TComponent(&root);
    delete a;
    ASSERT_EQ(root.ComponentCount(), 1);
    EXPECT_EQ(root.Components(0), b);
    EXPECT_THROW(root.Components(1), EListError);
    // With one component left, 0 is the only valid index, so 5 ends up there instead of raising an
    // error.
    b->SetComponentIndex(5);  // clamped
    EXPECT_EQ(b->ComponentIndex(), 0);
}

TEST(Component, NamesAreIdentifiersUniqueAmongTheOwnersComponents) {
    TComponent root(nullptr);
    auto* a = new TComponent(&root);
    auto* b = new TComponent(&root);
    // The empty string counts as valid, since it means unnamed.
    for (const char* good : {"A", "_x1", "Button1", ""}) EXPECT_NO_THROW(a->SetName(good)) << good;
    for (const char* bad : {"1A", "a b", "ą", "a.b", "a-b"}) {
        try {
            a->SetName(bad);
            ADD_FAILURE() << bad;
        } catch (const EComponentError& e) {
            EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid component name");
        }
    }
    a->SetName("Edit1");
    // The clash is found without regard to case, while the message repeats the name as it was
    // asked for.
    try {
        b->SetName("EDIT1");
        ADD_FAILURE();
    } catch (const EComponentError& e) {
        EXPECT_STREQ(e.what(), "A component named EDIT1 already exists");
    }
    // The uniqueness check has to leave out the component being renamed, or changing only the case
    // of a name would fail.
    a->SetName("EDIT1");  // its own name in another case
    EXPECT_EQ(a->GetName(), "EDIT1");
    b->SetName("");  // many may stay unnamed
    // Without an owner there is nothing to clash with, so the duplicate is noticed only on
    // insertion. The refused insertion leaves the owner null, which is why the test still has to
    // delete c itself.
    auto* c = new TComponent(nullptr);
    c->SetName("edit1");
    EXPECT_THROW(root.InsertComponent(c), EComponentError);
    EXPECT_EQ(c->Owner(), nullptr);
    delete c;
}

TEST(Component, FindComponentIgnoresCase) {
    TComponent root(nullptr);
    auto* a = new TComponent(&root);
    a->SetName("PozycjonowanieStart");
    EXPECT_EQ(root.FindComponent("pozycjonowaniestart"), a);
    EXPECT_EQ(root.FindComponent(""), nullptr);
    EXPECT_EQ(root.FindComponent("Other"), nullptr);
    EXPECT_EQ(a->FindComponent("PozycjonowanieStart"), nullptr);  // owned ones only
}

TEST(Component, FreeNotificationWorksBothWaysAndCanBeRemoved) {
    TSampleControl root(nullptr);
    auto* a = new TSampleControl(&root);
    auto* b = new TSampleControl(nullptr);
    // The two point at each other, so whichever is freed first has to clear the link held by the
    // other.
    a->SetBuddy(b);
    b->SetBuddy(a);
    delete b;  // not owned by root: only the notification reaches a
    EXPECT_EQ(a->GetBuddy(), nullptr);
    auto* c = new TSampleControl(nullptr);
    c->SetBuddy(a);
    delete a;
    EXPECT_EQ(c->GetBuddy(), nullptr);
    auto* d = new TSampleControl(nullptr);
    c->SetBuddy(d);
    // Drops the registration on both sides, though c still has d as its buddy. If d kept its half,
    // deleting d after c would notify a component that no longer exists.
    c->RemoveFreeNotification(d);
    delete c;  // d no longer holds a link to c: nothing may touch freed memory
    delete d;
}

TEST(Component, StateFlagsAndTag) {
    TSampleControl c(nullptr);
    EXPECT_TRUE(c.ComponentState().Empty());
    c.SetLoading(true);
    EXPECT_TRUE(c.IsLoading());
    // Loaded() is what ends the loading state; the reader relies on the same call after a tree is
    // read.
    c.Loaded();
    EXPECT_FALSE(c.IsLoading());
    auto* child = new TComponent(&c);
    // The flag reaches the components already owned, and a component inserted later picks it up
    // from its owner.
    c.SetDesigning(true);
    EXPECT_TRUE(child->IsDesigning());
    auto* later = new TComponent(&c);  // inserted into a designing owner
    EXPECT_TRUE(later->IsDesigning());
    c.Tag = 42;
    // Property names are looked up without regard to case, so "tag" finds Tag.
    EXPECT_EQ(GetOrdProp(c, "tag"), 42);
    EXPECT_EQ(c.ComponentStyle(), TComponentStyle{csInheritable});
}

// ---- collections ---------------------------------------------------------------------
TEST(Collection, ItemsKeepIndexAndIdAndReportChanges) {
    TSampleControl owner(nullptr);
    owner.SetName("Form1");
    TCollection& items = owner.Items;
    std::vector<std::string> updates;
    // A null item means the collection changed as a whole, as it does on adding, deleting or
    // moving.
    items.OnUpdate = [&](TCollection&, TCollectionItem* item) {
        updates.push_back(item ? "item " + std::to_string(item->Index()) : "all");
    };
    auto* a = items.AddAs<TSampleItem>();
    auto* b = items.AddAs<TSampleItem>();
    // Index follows position and ID follows creation. The order is now c, a, b with indexes 0, 1,
    // 2, but the IDs are 2, 0, 1.
    auto* c = static_cast<TSampleItem*>(items.Insert(0));
    EXPECT_EQ(c->Index(), 0);
    EXPECT_EQ(a->Index(), 1);
    EXPECT_EQ(c->ID(), 2);
    EXPECT_EQ(items.FindItemID(1), b);
    EXPECT_EQ(updates, (std::vector<std::string>{"all", "all", "all"}));
    EXPECT_EQ(b->GetNamePath(), "Form1.Items[2]");
    EXPECT_EQ(b->Collection(), &items);
    EXPECT_EQ(b->GetOwner(), &items);

    updates.clear();
    items.BeginUpdate();
    // Moving b to the front turns c, a, b into b, c, a, so index 1 is now c. Both changes fall
    // inside the update block and are reported once, at EndUpdate.
    b->SetIndex(0);
    items.Delete(1);  // c
    items.EndUpdate();
    EXPECT_EQ(updates, (std::vector<std::string>{"all"}));
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Items(0), b);
    EXPECT_EQ(items.Items(1), a);
    EXPECT_THROW(items.Items(2), EListError);
    EXPECT_EQ(items.FindItemID(2), nullptr);

    delete a;  // an item removes itself
    EXPECT_EQ(items.Count(), 1);
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
}

TEST(Collection, AssignCopiesItemsAndRefusesOtherClasses) {
    TSampleControl x(nullptr), y(nullptr);
    auto* item = x.Items.AddAs<TSampleItem>();
    item->Caption = "jeden";
    item->Value = 1.25;
    // The two items already in y show that Assign replaces the contents: one item is left, not
    // three.
    y.Items.Add();
    y.Items.Add();
    y.Items.Assign(x.Items);
    ASSERT_EQ(y.Items.Count(), 1);
    EXPECT_EQ(y.Items.ItemAs<TSampleItem>(0)->Caption, "jeden");
    EXPECT_EQ(y.Items.ItemAs<TSampleItem>(0)->Value, 1.25);
    try {
        item->Assign(*x.Font);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TSampleFont to a TSampleItem");
    }
    // A collection accepts only item classes, and TSampleFont does not descend from
    // TCollectionItem.
    EXPECT_THROW(TCollection(TSampleFont::StaticClassInfo()), EInvalidOperation);
}

}  // namespace
}  // namespace qmx
