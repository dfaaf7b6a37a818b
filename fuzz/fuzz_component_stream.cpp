// Arbitrary bytes read as a binary component stream into a small set of
// registered classes. A stream that reads must write and read back to the
// same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/components/component.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "platform/components/strings.h"
#include "platform/rtl/typinfo.h"

namespace qmx::fuzz {

// The enumerator order matters: the name list on the next line pairs with it by position, so a new
// value needs its name at the same place.
enum TFzKind { fkOne, fkTwo, fkThree };
QMX_ENUM_NAMES(TFzKind, "fkOne", "fkTwo", "fkThree")
using TFzKinds = TSet<TFzKind>;

// Persistent object nested in TFzNode. It is no component and no collection item, so it reaches
// the stream only through the node's "Sub" property.
class TFzSub : public TPersistent {
    QMX_DECLARE_CLASS(TFzSub)
public:
    std::string Text;
    // Starts at the same 8 that the property table declares as default; change both together.
    int Size = 8;
    TFzKinds Kinds;
};
// clang-format off
QMX_BEGIN_CLASS(TFzSub, TPersistent)
    .Str("Text", &TFzSub::Text)
    .Int("Size", &TFzSub::Size).Default(8)
    .Set("Kinds", &TFzSub::Kinds).Default(TFzKinds{})
QMX_END_CLASS()
// clang-format on

class TFzNode;

// Collection item that holds a collection of its own class, so the input decides how deep the
// nesting goes.
class TFzItem : public TCollectionItem {
    QMX_DECLARE_CLASS(TFzItem)
public:
    explicit TFzItem(TCollection* c);
    double Value = 0;
    std::string Name;
    TComponent* Ref = nullptr;
    std::unique_ptr<TCollection> Children;  // collections inside collections
    // Hands out a borrowed pointer; the item keeps ownership. The constructor creates the
    // collection, so a new item already has one to be filled in place.
    TCollection* GetChildren() const { return Children.get(); }
};

// Root class of the test, with one property for each kind of value the stream is to carry:
// numbers, text, enum, event, nested object, string list, collection and component reference.
class TFzNode : public TComponent {
    QMX_DECLARE_CLASS(TFzNode)
public:
    // Items and Sub exist as soon as the node does, because their properties have a getter but no
    // setter: reading fills the existing objects and cannot supply new ones.
    explicit TFzNode(TComponent* owner)
        : TComponent(owner), Items(TFzItem::StaticClassInfo(), this), Sub(std::make_unique<TFzSub>()) {}
    int Count = 0;
    int64_t Big = 0;
    char Letter = 'A';
    bool Flag = false;
    TFzKind Kind = fkOne;
    float Single = 0;
    double Money = 0;
    TDateTime When = 0;
    double Real = 0;
    std::string Caption;
    std::string Blob;
    TCollection Items;
    TStringList Lines;
    std::unique_ptr<TFzSub> Sub;
    TEvent<void(TObject&)> OnEvent;
    TComponent* Link = nullptr;

    // The property table uses const getters, while reading has to change the object behind them,
    // hence the cast.
    TCollection* GetItems() const { return const_cast<TCollection*>(&Items); }
    TStrings* GetLines() const { return const_cast<TStringList*>(&Lines); }
    TFzSub* GetSub() const { return Sub.get(); }
    // Drops the notification on the old target before asking for one on the new, so the node hears
    // only of the component it points to. Null simply unlinks.
    void SetLink(TComponent* c) {
        if (Link) RemoveFreeNotification(Link);
        Link = c;
        if (c) FreeNotification(c);
    }
    // Only the root lists its owned components. With a root owning A and B, the root reports A and
    // B while A, asked with the same root, reports none, so the tree is written one level deep.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override {
        if (this != root) return;
        for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
    }
    // Blob is missing from the property table and travels as a binary property instead. Reading
    // takes the whole stream it is given; the last argument keeps an empty Blob from being
    // written.
    void DefineProperties(TFiler& filer) override {
        filer.DefineBinaryProperty(
            "Blob", [this](TStream& s) { Blob = s.ReadBytes(static_cast<size_t>(s.GetSize())); },
            [this](TStream& s) { s.WriteBytes(Blob); }, !Blob.empty());
    }

protected:
    // Counterpart of SetLink: when the linked component goes away, Link becomes null instead of
    // dangling. Removal of other components leaves it alone.
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op == opRemove && c == Link) Link = nullptr;
    }
};

TFzItem::TFzItem(TCollection* c)
    : TCollectionItem(c), Children(std::make_unique<TCollection>(TFzItem::StaticClassInfo(), this)) {}

// clang-format off
QMX_BEGIN_CLASS(TFzItem, TCollectionItem)
    .Float("Value", &TFzItem::Value)
    .Str("Name", &TFzItem::Name)
    .Obj("Ref", &TFzItem::Ref, [](TFzItem& i, TComponent* c) { i.Ref = c; })
    .Obj("Children", &TFzItem::GetChildren)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TFzNode, TComponent)
    .Int("Count", &TFzNode::Count).Default(0)
    .Int64("Big", &TFzNode::Big).Default(0)
    .Char("Letter", &TFzNode::Letter).Default('A')
    .Bool("Flag", &TFzNode::Flag).Default(false)
    .Enum("Kind", &TFzNode::Kind).Default(fkOne)
    .Float("Single", &TFzNode::Single, nullptr, TFloatType::ftSingle)
    .Float("Money", &TFzNode::Money, nullptr, TFloatType::ftCurrency)
    .DateTime("When", &TFzNode::When)
    .Float("Real", &TFzNode::Real)
    .Str("Caption", &TFzNode::Caption)
    .Obj("Items", &TFzNode::GetItems)
    .Obj("Lines", &TFzNode::GetLines)
    .Obj("Sub", &TFzNode::GetSub)
    .Event("OnEvent", &TFzNode::OnEvent)
    .Obj("Link", &TFzNode::Link, &TFzNode::SetLink)
QMX_END_CLASS()
// clang-format on

std::string Write(TComponent& root) {
    TMemoryStream s;
    WriteComponentToStream(root, s);
    return s.DataString();
}

}  // namespace qmx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    using namespace qmx::fuzz;
    // Built on the first call and kept for the whole process, so later inputs do not pay for
    // registration again.
    static const TClassRegistry* registry = [] {
        auto* r = new TClassRegistry;  // immutable once built
        r->RegisterClasses({&TFzNode::StaticClassInfo(), &TFzSub::StaticClassInfo(), &TFzItem::StaticClassInfo()});
        return r;
    }();
    // The first byte is a flag byte, so an empty input has nothing to read.
    if (size == 0) return 0;
    const bool skipErrors = data[0] & 1;
    TMemoryStream in(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    std::unique_ptr<TComponent> root;
    try {
        TReader reader(in, *registry);
        if (skipErrors) reader.OnError = [](const std::string&) { return true; };
        // Null asks the reader to create the root itself from the class named in the stream; the
        // unique_ptr takes it over.
        root.reset(reader.ReadRootComponent(nullptr));
    } catch (const Exception&) {
        return 0;
    }
    // What was read writes out and reads back to the same stream.
    std::string first;
    try {
        first = Write(*root);
    } catch (const EWriteError&) {
        return 0;  // e.g. a currency value out of range
    }
    TMemoryStream again(first);
    // Stands outside any try block: a stream we have just written must be readable, so an
    // exception here ends the run as a finding.
    std::unique_ptr<TComponent> copy(ReadComponentFromStream(again, *registry));
    // Compares the two written forms, not the input, since the input may hold things that writing
    // does not reproduce, such as properties skipped after an error.
    if (Write(*copy) != first) std::abort();
    return 0;
}
