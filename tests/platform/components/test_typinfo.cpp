// Published-property tables, access by name, defaults and the class registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "component_fixtures.h"

namespace qmx {
namespace {

using namespace fixtures;

// Redeclares Caption with a default and adds one property of its own.
class TSampleButton : public TSampleControl {
    QMX_DECLARE_CLASS(TSampleButton)
public:
    // The constructor stores the same text that the table gives as the default, so a new button's
    // Caption counts as unchanged. If only one of the two is edited, the default check at the end
    // of DefaultsAndStoredPredicate fails.
    explicit TSampleButton(TComponent* owner) : TSampleControl(owner) { Caption = "OK"; }
    // Starts at 0 although the table declares a default of 2. DefaultsAndStoredPredicate relies on
    // the gap: a fresh button must report Margin as differing from its default.
    int Margin = 0;
};
// clang-format off
QMX_BEGIN_CLASS(TSampleButton, TSampleControl)
    .Str("Caption", &TSampleButton::Caption).Default("OK")
    .Int("Margin", &TSampleButton::Margin).Default(2)
QMX_END_CLASS()
// clang-format on

// No metadata of its own: reports its ancestor.
class TPlainButton : public TSampleButton {
public:
    using TSampleButton::TSampleButton;
};

// Run stays pure, so the class has metadata and can be registered but cannot be instantiated. The
// registry test needs such a class for its refusal case.
class TAbstractThing : public TComponent {
    QMX_DECLARE_CLASS(TAbstractThing)
public:
    using TComponent::TComponent;
    virtual void Run() = 0;
};
// clang-format off
QMX_BEGIN_CLASS(TAbstractThing, TComponent)
QMX_END_CLASS()
// clang-format on

std::vector<std::string> PropNames(const TClassInfo& c) {
    std::vector<std::string> r;
    // Keeps the order of Props(), because the test below checks positions as well as presence.
    for (const TPropInfo* p : c.Props()) r.push_back(p->Name);
    return r;
}

TEST(TypInfo, PropertiesAncestorsFirstAndRedeclaredInPlace) {
    const TClassInfo& c = TSampleButton::StaticClassInfo();
    std::vector<std::string> names = PropNames(c);
    // Has to be fatal: the indexed reads below would run past the end of a shorter list.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "Name");
    EXPECT_EQ(names[1], "Tag");
    EXPECT_EQ(names[2], "Caption");
    // A class's own properties come after the inherited ones. Caption is redeclared by the button
    // yet stays at index 2, the ancestor's place, and the count of 1 shows that the new entry
    // replaces the old one.
    EXPECT_EQ(names.back(), "Margin");
    EXPECT_EQ(std::count(names.begin(), names.end(), "Caption"), 1);
    EXPECT_EQ(c.FindProp("caption")->StrDefault, "OK");
    // The redeclared default belongs to the button's entry alone. Writing it into the ancestor's
    // entry would change the defaults of every other TSampleControl.
    EXPECT_FALSE(TSampleControl::StaticClassInfo().FindProp("Caption")->StrDefault.has_value());
    EXPECT_EQ(c.FindProp("MARGIN")->Kind, TTypeKind::tkInteger);
    EXPECT_EQ(c.FindProp("Nope"), nullptr);
    EXPECT_TRUE(c.InheritsFrom("tcomponent"));
    EXPECT_TRUE(c.InheritsFrom(TPersistent::StaticClassInfo()));
    EXPECT_FALSE(c.InheritsFrom(TCollection::StaticClassInfo()));

    TPlainButton plain(nullptr);
    // The type declares no metadata, so the name comes from the nearest ancestor that does. Code
    // that tells classes apart by ClassName cannot distinguish the two.
    EXPECT_EQ(plain.ClassName(), "TSampleButton");
    EXPECT_TRUE(plain.InheritsFrom("TSampleControl"));
}

TEST(TypInfo, KindsAndEnumerationIdentifiers) {
    TSampleControl c(nullptr);
    const struct {
        const char* name;
        TTypeKind kind;
    } kinds[] = {{"Caption", TTypeKind::tkString}, {"Shape", TTypeKind::tkEnumeration}, {"Options", TTypeKind::tkSet},
                 {"Ratio", TTypeKind::tkFloat},    {"Big", TTypeKind::tkInt64},         {"Letter", TTypeKind::tkChar},
                 {"Enabled", TTypeKind::tkBool},   {"Count", TTypeKind::tkInteger},     {"Font", TTypeKind::tkClass},
                 {"OnClick", TTypeKind::tkMethod}};
    for (const auto& k : kinds) EXPECT_EQ(PropType(c, k.name), k.kind) << k.name;

    const TEnumType& shapes = EnumTypeInfo(TSampleShape{});
    EXPECT_EQ(shapes.Count(), 3);
    EXPECT_EQ(shapes.NameOf(2), "shTriangle");
    // With three identifiers the valid ordinals are 0 to 2. Lookups outside the type report it by
    // value, an empty name or -1, whereas SetEnumProp below turns an unknown identifier into an
    // exception.
    EXPECT_EQ(shapes.NameOf(3), "");
    EXPECT_EQ(shapes.IndexOf("SHSQUARE"), 1);
    EXPECT_EQ(shapes.IndexOf("shHexagon"), -1);

    SetEnumProp(c, "Shape", "shTriangle");
    EXPECT_EQ(c.Shape, shTriangle);
    EXPECT_EQ(GetEnumProp(c, "Shape"), "shTriangle");
    EXPECT_THROW(SetEnumProp(c, "Shape", "shHexagon"), EPropertyError);
    // A bool is handled as an enumeration with the identifiers True and False. Reading gives the
    // capitalised form, while writing accepts any case.
    EXPECT_EQ(GetEnumProp(c, "Enabled"), "True");
    SetEnumProp(c, "Enabled", "false");
    EXPECT_FALSE(c.Enabled);

    // The text may carry brackets and spaces, and its order does not matter: underline is named
    // first here, but reading back lists soBold first. The third argument of GetSetProp decides
    // whether brackets are added.
    SetSetProp(c, "Options", "[soUnderline, soBold]");
    EXPECT_EQ(c.Options, (TSampleOptions{soBold, soUnderline}));
    EXPECT_EQ(GetSetProp(c, "Options"), "soBold,soUnderline");
    EXPECT_EQ(GetSetProp(c, "Options", true), "[soBold,soUnderline]");
    EXPECT_THROW(SetSetProp(c, "Options", "[soBlink]"), EPropertyError);
}

TEST(TypInfo, AccessByNameAndItsErrors) {
    TSampleControl c(nullptr);
    SetStrProp(c, "caption", "Oś X");
    EXPECT_EQ(c.Caption, "Oś X");
    SetOrdProp(c, "Count", -5);
    EXPECT_EQ(GetOrdProp(c, "count"), -5);
    SetFloatProp(c, "Scale", 0.5);
    // 0.5 has an exact binary form, so narrowing it to float loses nothing and an exact comparison
    // is valid.
    EXPECT_EQ(c.Scale, 0.5f);
    SetFloatProp(c, "Scale", 1e300);  // beyond a float: infinity, not undefined behaviour
    EXPECT_TRUE(std::isinf(c.Scale));
    SetStrProp(c, "Letter", "Zeta");  // a char property takes the first character
    EXPECT_EQ(GetStrProp(c, "Letter"), "Z");
    EXPECT_EQ(GetObjectProp(c, "Font"), c.Font.get());
    TSampleControl other(nullptr);
    SetObjectProp(c, "Buddy", &other);
    EXPECT_EQ(c.GetBuddy(), &other);
    EXPECT_THROW(SetObjectProp(c, "Buddy", c.Font.get()), EPropertyError);  // not a TSampleControl
    // A method value pairs a name with a callable. Here the callable is empty, so only the name
    // can be checked; the next value has both, and calling the event must reach the lambda exactly
    // once.
    SetMethodProp(c, "OnClick", TMethod{"Clicked", {}});
    EXPECT_EQ(c.OnClick.Name, "Clicked");
    int calls = 0;
    TMethod m{"Counted", std::function<void(TObject&)>([&](TObject&) { ++calls; })};
    SetMethodProp(c, "OnClick", m);
    c.OnClick(c);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(GetMethodProp(c, "OnClick").Name, "Counted");

    try {
        // Caught by hand because the message is checked too. ADD_FAILURE is reached only if the
        // call returns without throwing.
        GetOrdProp(c, "Colour");
        ADD_FAILURE();
    } catch (const EPropertyError& e) {
        EXPECT_STREQ(e.what(), "Property Colour does not exist");
    }
    EXPECT_THROW(GetOrdProp(c, "Caption"), EPropertyError);  // wrong kind
    EXPECT_THROW(SetObjectProp(c, "Items", nullptr), EPropertyError);  // read-only
    EXPECT_FALSE(IsPublishedProp(c, "Data"));  // stream-only
    EXPECT_TRUE(IsPublishedProp(c, "Name"));
}

TEST(TypInfo, DefaultsAndStoredPredicate) {
    TSampleControl c(nullptr);
    const TClassInfo& ci = c.ClassInfo();
    // Captures c by reference and reads the live fields on each call, so the same lambda gives new
    // answers after the assignments below.
    auto isDefault = [&](const char* n) { return ci.FindProp(n)->IsDefaultValue(c); };
    // Ordinals with a default; floats at 0; strings empty; events unnamed.
    for (const char* n :
         {"Shape", "Options", "Big", "Letter", "Enabled", "Count", "Tag", "Ratio", "Caption", "OnClick"})
        EXPECT_TRUE(isDefault(n)) << n;
    c.Shape = shSquare;
    c.Letter = 'B';
    c.Enabled = false;
    c.Ratio = 0.1;
    c.Caption = "x";
    c.OnClick.Name = "F";
    for (const char* n : {"Shape", "Letter", "Enabled", "Ratio", "Caption", "OnClick"}) EXPECT_FALSE(isDefault(n)) << n;
    EXPECT_FALSE(ci.FindProp("Font")->IsDefaultValue(c));  // objects are always visited

    const TPropInfo* limit = ci.FindProp("Limit");
    // The predicate looks at the instance: Enabled was set to false above, and switching it back
    // on changes the answer without touching Limit itself.
    EXPECT_FALSE(limit->IsStored(c));  // only while enabled
    c.Enabled = true;
    EXPECT_TRUE(limit->IsStored(c));
    EXPECT_FALSE(ci.FindProp("Name")->IsStored(c));

    TSampleButton b(nullptr);
    EXPECT_TRUE(b.ClassInfo().FindProp("Caption")->IsDefaultValue(b));  // "OK"
    EXPECT_FALSE(b.ClassInfo().FindProp("Margin")->IsDefaultValue(b));  // 0, default 2
}

TEST(TypInfo, PropertyValueText) {
    TSampleControl c(nullptr);
    c.Options = {soItalic};
    c.Ratio = 2.5;
    c.Font->Color = 0xFF;
    const TClassInfo& ci = c.ClassInfo();
    // The text form of a set includes the brackets, unlike GetSetProp with its default argument.
    EXPECT_EQ(GetPropValueText(c, *ci.FindProp("Options")), "[soItalic]");
    EXPECT_EQ(GetPropValueText(c, *ci.FindProp("Ratio")), "2.5");
    EXPECT_EQ(GetPropValueText(c, *ci.FindProp("Shape")), "shCircle");
    EXPECT_EQ(GetPropValueText(c, *ci.FindProp("Font")), "(TSampleFont)");
    // Color belongs to the font, so both the instance and the property record must come from the
    // font, not from the control. The value 0xFF set above is shown by its colour name.
    EXPECT_EQ(GetPropValueText(*c.Font, *c.Font->ClassInfo().FindProp("Color")), "clRed");
}

TEST(ClassRegistry, RegistersFindsAndCreatesByName) {
    TClassRegistry r;
    RegisterSampleClasses(r);
    r.Register<TSampleButton>();
    r.RegisterClass(TSampleButton::StaticClassInfo());  // again: harmless
    EXPECT_EQ(r.GetClass("tsamplebutton"), &TSampleButton::StaticClassInfo());
    // The alias is already the name of a different class, so it is refused; accepting it would
    // make lookups by that name ambiguous.
    EXPECT_THROW(r.RegisterClassAlias(TSampleFont::StaticClassInfo(), "TSampleButton"), EInvalidOperation);
    r.RegisterClassAlias(TSampleButton::StaticClassInfo(), "TOldButton");
    EXPECT_EQ(r.GetClass("TOldButton"), &TSampleButton::StaticClassInfo());
    try {
        r.FindClass("TMissing");
        ADD_FAILURE();
    } catch (const EClassNotFound& e) {
        EXPECT_STREQ(e.what(), "Class TMissing not found");
    }

    TSampleControl owner(nullptr);
    // Creation through the alias yields the real class, and the new button joins the owner's
    // components, so the test does not delete it. The Caption check shows that the button's own
    // constructor ran.
    TObject* b = r.CreateInstance("TOldButton", &owner);
    EXPECT_EQ(b->ClassName(), "TSampleButton");
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(dynamic_cast<TSampleButton*>(b)->Caption, "OK");
    // For a collection item the second argument is the collection it joins, not an owning
    // component.
    auto* item = dynamic_cast<TSampleItem*>(r.CreateInstance("TSampleItem", &owner.Items));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Collection(), &owner.Items);
    // Registering an abstract class is allowed; the refusal comes only when an instance is
    // requested.
    r.Register<TAbstractThing>();
    EXPECT_FALSE(TAbstractThing::StaticClassInfo().CanCreate());
    EXPECT_THROW(r.CreateInstance("TAbstractThing", nullptr), EInvalidOperation);

    // Removing a class also removes its aliases, otherwise TOldButton would still lead to it.
    // Other registrations stay.
    r.UnRegisterClass(TSampleButton::StaticClassInfo());
    EXPECT_EQ(r.GetClass("TOldButton"), nullptr);
    EXPECT_EQ(r.GetClass("TSampleButton"), nullptr);
    EXPECT_NE(r.GetClass("TSampleControl"), nullptr);
}

}  // namespace
}  // namespace qmx
