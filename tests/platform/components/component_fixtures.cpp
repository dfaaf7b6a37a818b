/*
 * Describes the properties of three sample classes to the streaming code and builds a component
 * tree from them for tests to write and read. BuildSampleTree fills a root control with values of
 * many property kinds, then adds child controls, collection items and references between them.
 * SampleComponentStream writes that tree and returns its bytes. Nesting comes from GetChildren,
 * the binary data from DefineProperties, and the remaining values from the property tables.
 * RegisterSampleClasses passes the same three classes to a registry.
 */
#include "component_fixtures.h"

#include "platform/rtl/streams.h"

namespace qmx::fixtures {

// clang-format off
QMX_BEGIN_CLASS(TSampleFont, TPersistent)
    .Str("Name", &TSampleFont::Name).Default("Arial")
    .Int("Size", &TSampleFont::Size).Default(8)
    .Int("Color", &TSampleFont::Color).Default(0).Idents(kSampleColorType)
    .Set("Style", &TSampleFont::Style).Default(TSampleOptions{})
QMX_END_CLASS()
// clang-format on

void TSampleFont::Assign(const TPersistent& source) {
    // A source of another type falls through to the base class, which decides what happens to it.
    if (auto* f = dynamic_cast<const TSampleFont*>(&source)) {
        Name = f->Name;
        Size = f->Size;
        Color = f->Color;
        Style = f->Style;
        return;
    }
    TPersistent::Assign(source);
}

// clang-format off
QMX_BEGIN_CLASS(TSampleItem, TCollectionItem)
    .Str("Caption", &TSampleItem::Caption)
    .Float("Value", &TSampleItem::Value)
    .Obj("Link", &TSampleItem::Link, [](TSampleItem& i, TComponent* c) { i.Link = c; })
QMX_END_CLASS()
// clang-format on

void TSampleItem::Assign(const TPersistent& source) {
    if (auto* i = dynamic_cast<const TSampleItem*>(&source)) {
        Caption = i->Caption;
        Value = i->Value;
        // Copies the pointer alone, so both items then refer to the same component.
        Link = i->Link;
        return;
    }
    TCollectionItem::Assign(source);
}

// clang-format off
QMX_BEGIN_CLASS(TSampleControl, TComponent)
    .Str("Caption", &TSampleControl::Caption)
    .Enum("Shape", &TSampleControl::Shape).Default(shCircle)
    .Set("Options", &TSampleControl::Options).Default(TSampleOptions{})
    .Float("Ratio", &TSampleControl::Ratio)
    .Float("Scale", &TSampleControl::Scale, nullptr, TFloatType::ftSingle)
    .Float("Price", &TSampleControl::Price, nullptr, TFloatType::ftCurrency)
    .DateTime("When", &TSampleControl::When)
    .Int64("Big", &TSampleControl::Big).Default(0)
    .Char("Letter", &TSampleControl::Letter).Default('A')
    .Bool("Enabled", &TSampleControl::Enabled).Default(true)
    .Int("Count", &TSampleControl::Count).Default(0)
    .Int("Limit", &TSampleControl::Limit).Default(0).Stored(&TSampleControl::LimitStored)
    .Obj("Font", &TSampleControl::GetFont, &TSampleControl::SetFont)
    .Obj("Items", &TSampleControl::GetItems)
    .Obj("Lines", &TSampleControl::GetLines)
    .Obj("Buddy", &TSampleControl::GetBuddy, &TSampleControl::SetBuddy)
    .Event("OnClick", &TSampleControl::OnClick)
QMX_END_CLASS()
// clang-format on

TSampleControl::TSampleControl(TComponent* owner)
    : TComponent(owner), Font(std::make_unique<TSampleFont>()), Items(TSampleItem::StaticClassInfo(), this) {}

TSampleControl::~TSampleControl() = default;

void TSampleControl::SetBuddy(TSampleControl* c) {
    // The old buddy's notification is dropped before the pointer changes, since afterwards the old
    // one is no longer known. Passing null just clears the link.
    if (buddy_) RemoveFreeNotification(buddy_);
    buddy_ = c;
    if (c) FreeNotification(c);
}

void TSampleControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Without this, buddy_ would point to a destroyed control once the buddy is freed first.
    if (operation == opRemove && component == buddy_) buddy_ = nullptr;
}

void TSampleControl::SetParentComponent(TComponent* parent) { ParentControl = dynamic_cast<TSampleControl*>(parent); }

void TSampleControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    // The root also lists its owned components that sit on no control.
    if (!root) return;
    // Walks the root's components, not those of this control, because the root owns the whole
    // tree. In the sample, the root reports Panel1 and the parentless Timer1, and Panel1 reports
    // Button1.
    for (int i = 0; i < root->ComponentCount(); ++i) {
        auto* c = dynamic_cast<TSampleControl*>(root->Components(i));
        if (!c) continue;
        if (c->ParentControl == this || (this == root && !c->ParentControl)) proc(c);
    }
}

void TSampleControl::DefineProperties(TFiler& filer) {
    TComponent::DefineProperties(filer);
    // The property is written only when Data holds bytes; reading replaces Data with the stream's
    // whole content.
    filer.DefineBinaryProperty(
        "Data", [this](TStream& s) { Data = s.ReadBytes(static_cast<size_t>(s.GetSize())); },
        [this](TStream& s) { s.WriteBytes(Data); }, !Data.empty());
}

void TSampleControl::Loaded() {
    TComponent::Loaded();
    // Counts the calls, so that a test can tell a missing call from a repeated one.
    ++LoadedCalls;
}

void RegisterSampleClasses(TClassRegistry& registry) {
    registry.RegisterClasses(
        {&TSampleControl::StaticClassInfo(), &TSampleFont::StaticClassInfo(), &TSampleItem::StaticClassInfo()});
}

std::unique_ptr<TSampleControl> BuildSampleTree() {
    auto root = std::make_unique<TSampleControl>(nullptr);
    TSampleControl& f = *root;
    f.SetName("SampleForm");
    f.Caption = "Pomiar długości – Łódź";
    f.Shape = shSquare;
    f.Options = {soBold, soUnderline};
    f.Ratio = 3.25;
    f.Scale = 1.5f;
    f.Price = 12.3456;
    f.When = EncodeDate(2024, 2, 29) + EncodeTime(12, 30, 0, 0);
    // 2^40 does not fit in 32 bits, so a value cut to an int would show.
    f.Big = int64_t{1} << 40;
    f.Letter = 'Q';
    f.Enabled = false;
    f.Count = 300;
    f.Limit = 5;  // not stored: Enabled is false
    f.Tag = -70000;
    f.Font->Name = "Courier New";
    f.Font->Size = 12;
    f.Font->Color = 0xFF;
    f.Font->Style = {soItalic};
    f.Lines.Add("linia 1");
    f.Lines.Add("zażółć gęślą jaźń");
    // The length is given because the data starts with a zero byte, which would end a plain C
    // string: 3 bytes plus 6 letters make 9. The literal is split since the b of "binary" is a hex
    // digit and would be taken into \xFF.
    f.Data = std::string(
        "\x00\x01\xFF"
        "binary",
        9);
    f.OnClick.Name = "SampleFormClick";

    auto* panel = new TSampleControl(&f);
    panel->SetName("Panel1");
    panel->SetParentComponent(&f);
    panel->Caption = "Panel";
    // Owned by the form but placed on the panel, so ownership and nesting differ.
    auto* button = new TSampleControl(&f);
    button->SetName("Button1");
    button->SetParentComponent(panel);
    button->Caption = "OK";
    button->Tag = 7;
    // Unlike on the form, Enabled is not switched off here.
    button->Limit = 3;
    button->SetBuddy(panel);
    auto* timer = new TSampleControl(&f);
    timer->SetName("Timer1");
    timer->Shape = shTriangle;
    // The form refers to a component created after its other children, while Button1 refers back
    // to its own parent.
    f.SetBuddy(timer);

    auto* first = static_cast<TSampleItem*>(f.Items.Add());
    first->Caption = "Pierwszy";
    first->Value = -1.5;
    first->Link = button;
    auto* second = static_cast<TSampleItem*>(f.Items.Add());
    second->Caption = "Second";
    return root;
}

std::string SampleComponentStream() {
    auto root = BuildSampleTree();
    TMemoryStream s;
    WriteComponentToStream(*root, s);
    return s.DataString();
}

}  // namespace qmx::fixtures
