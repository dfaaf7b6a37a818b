// The binary component stream: round trips of a whole tree, hand-built byte
// fixtures of the format read and written value by value, and damaged input.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "component_fixtures.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

using namespace fixtures;
using VT = TValueType;
// Shared by several failures: an unknown enumeration name, an unknown set element and a value of
// the wrong type all give this text.
const std::string kInvalid = "Invalid property value";

// Builds stream bytes by hand.
class Bytes {
public:
    Bytes& Sig() {
        s += "TPF0";
        return *this;
    }
    // Keeps the low eight bits, so both 0xF3 and small counts can be passed as plain ints.
    Bytes& U8(int v) {
        s.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& Va(VT t) { return U8(static_cast<int>(t)); }
    // Short string form: one length byte, then the characters. It suits texts of up to 255 bytes;
    // longer ones are built with Va(VT::vaLString) and a four-byte length.
    Bytes& Str(std::string_view v) {
        U8(static_cast<int>(v.size()));
        s += v;
        return *this;
    }
    Bytes& Raw(std::string_view v) {
        s += v;
        return *this;
    }
    // Appends the value's bytes as they lie in memory, which matches the little-endian stream on a
    // little-endian host: int16_t 300 becomes 2C 01. Callers name T explicitly where the width
    // matters, since a bare literal would give four bytes.
    template <class T>
    Bytes& Le(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        s.append(b, sizeof(T));
        return *this;
    }
    // A single zero byte closes a property list, a child list, a value list, a collection or a
    // set. In places where a name is expected it reads as a name of length zero.
    Bytes& End() { return U8(0); }
    std::string s;
};

TClassRegistry SampleRegistry() {
    TClassRegistry r;
    RegisterSampleClasses(r);
    return r;
}

// Reads a whole tree and lets the reader create the root from the class name in the stream.
// Without a handler the first error is thrown; with one, the reader asks it whether to go on. The
// result is null if the root is not a TSampleControl.
std::unique_ptr<TSampleControl> ReadTree(const std::string& bytes, const TReader::TReaderError& onError = {}) {
    TClassRegistry registry = SampleRegistry();
    TMemoryStream s(bytes);
    TReader reader(s, registry);
    reader.OnError = onError;
    TComponent* root = reader.ReadRootComponent(nullptr);
    // Every byte must be used up, so a reader that stops early or skips too little fails here even
    // when the properties look right.
    EXPECT_EQ(s.GetPosition(), s.GetSize());
    return std::unique_ptr<TSampleControl>(dynamic_cast<TSampleControl*>(root));
}

std::string WriteTree(TComponent& root) {
    TMemoryStream s;
    WriteComponentToStream(root, s);
    return s.DataString();
}

// ---- whole trees ---------------------------------------------------------------------
TEST(ComponentStream, SampleTreeReadsBackIdentically) {
    const std::string bytes = SampleComponentStream();
    auto tree = ReadTree(bytes);
    ASSERT_TRUE(tree);
    TSampleControl& f = *tree;
    EXPECT_EQ(f.GetName(), "SampleForm");
    EXPECT_EQ(f.Caption, "Pomiar długości – Łódź");
    EXPECT_EQ(f.Shape, shSquare);
    EXPECT_EQ(f.Options, (TSampleOptions{soBold, soUnderline}));
    EXPECT_EQ(f.Ratio, 3.25);
    EXPECT_EQ(f.Scale, 1.5f);
    // Currency is stored as a whole number of ten-thousandths, here 123456, so the value comes
    // back through a division and is compared with a small tolerance.
    EXPECT_DOUBLE_EQ(f.Price, 12.3456);
    EXPECT_EQ(f.When, EncodeDate(2024, 2, 29) + EncodeTime(12, 30, 0, 0));
    EXPECT_EQ(f.Big, int64_t{1} << 40);
    EXPECT_EQ(f.Letter, 'Q');
    EXPECT_FALSE(f.Enabled);
    EXPECT_EQ(f.Count, 300);
    EXPECT_EQ(f.Limit, 0);  // not stored while disabled
    EXPECT_EQ(f.Tag, -70000);
    EXPECT_EQ(f.Font->Name, "Courier New");
    EXPECT_EQ(f.Font->Size, 12);
    EXPECT_EQ(f.Font->Color, 0xFFu);
    EXPECT_EQ(f.Font->Style, (TSampleOptions{soItalic}));
    ASSERT_EQ(f.Lines.Count(), 2);
    EXPECT_EQ(f.Lines[1], "zażółć gęślą jaźń");
    // The length is given because the data starts with a zero byte: three raw bytes plus six
    // letters make 9. The literal is split so that the "b" of "binary" is not taken as another hex
    // digit of \xFF.
    EXPECT_EQ(f.Data,
              std::string("\x00\x01\xFF"
                          "binary",
                          9));
    EXPECT_EQ(f.OnClick.Name, "SampleFormClick");

    // All three are owned by the root, including Button1, which sits on Panel1. Nesting in the
    // stream gives the parent, not the owner.
    ASSERT_EQ(f.ComponentCount(), 3);
    auto* panel = dynamic_cast<TSampleControl*>(f.FindComponent("panel1"));
    auto* button = dynamic_cast<TSampleControl*>(f.FindComponent("Button1"));
    auto* timer = dynamic_cast<TSampleControl*>(f.FindComponent("Timer1"));
    ASSERT_TRUE(panel && button && timer);
    EXPECT_EQ(button->Owner(), &f);
    EXPECT_EQ(button->ParentControl, panel);
    EXPECT_EQ(panel->ParentControl, &f);
    EXPECT_EQ(button->Limit, 3);
    EXPECT_EQ(button->Tag, 7);
    // These references are stored as names and can point to components that come later in the
    // stream, as the root's link to Timer1 does.
    EXPECT_EQ(button->GetBuddy(), panel);
    EXPECT_EQ(f.GetBuddy(), timer);
    EXPECT_EQ(timer->Shape, shTriangle);

    ASSERT_EQ(f.Items.Count(), 2);
    auto* first = f.Items.ItemAs<TSampleItem>(0);
    EXPECT_EQ(first->Caption, "Pierwszy");
    EXPECT_EQ(first->Value, -1.5);
    EXPECT_EQ(first->Link, button);
    EXPECT_EQ(f.Items.ItemAs<TSampleItem>(1)->Caption, "Second");

    // Loaded once each, loading state gone.
    for (TSampleControl* c : {&f, panel, button, timer}) {
        EXPECT_EQ(c->LoadedCalls, 1) << c->GetName();
        EXPECT_FALSE(c->ComponentState().Contains(csLoading));
        EXPECT_FALSE(c->ComponentState().Contains(csReading));
    }

    // Writing the tree that was read must give the same bytes, which also covers the order of
    // properties and children and anything not checked one by one above.
    EXPECT_EQ(WriteTree(f), bytes);
}

TEST(ComponentStream, ReadsIntoAGivenRootAndKeepsItsNameWhenStoredWithout) {
    auto source = BuildSampleTree();
    source->SetName("");
    const std::string bytes = WriteTree(*source);
    // Skips the 4-byte signature and takes 16 bytes: the length 0x0E (14), the 14 letters of the
    // class name and the zero length of the empty root name.
    EXPECT_EQ(bytes.substr(4, 16),
              std::string("\x0E"
                          "TSampleControl") +
                  '\0');

    TClassRegistry registry = SampleRegistry();
    TSampleControl root(nullptr);
    root.SetName("Chart1");
    TMemoryStream s(bytes);
    EXPECT_EQ(ReadComponentFromStream(s, registry, &root), &root);
    EXPECT_EQ(root.GetName(), "Chart1");
    EXPECT_EQ(root.ComponentCount(), 3);
    EXPECT_EQ(root.Caption, source->Caption);
    // The name is the one difference left between the two trees, so it is made equal before their
    // bytes are compared.
    source->SetName("Chart1");
    EXPECT_EQ(WriteTree(root), WriteTree(*source));
}

TEST(ComponentStream, ExistingOwnedComponentsAreFilledIn) {
    TClassRegistry registry = SampleRegistry();
    TSampleControl root(nullptr);
    // Created before reading, with a name that also occurs in the stream. The reader has to find
    // it by name and fill it in; creating a second Panel1 would break the rule of unique names.
    auto* panel = new TSampleControl(&root);
    panel->SetName("Panel1");
    TMemoryStream s(SampleComponentStream());
    ReadComponentFromStream(s, registry, &root);
    EXPECT_EQ(root.ComponentCount(), 3);
    EXPECT_EQ(root.FindComponent("Panel1"), panel);
    EXPECT_EQ(panel->Caption, "Panel");
}

// ---- the format, byte by byte ---------------------------------------------------------
TEST(ComponentStream, WriterProducesTheFormatByteForByte) {
    // Properties still at their default are left out, so the expected bytes list just what is set
    // below, plus the collection. Their order is the order in which the class publishes them, not
    // that of the assignments.
    TSampleControl a(nullptr);
    a.SetName("A");
    a.Caption = "x";
    a.Shape = shSquare;
    a.Options = {soBold, soItalic};
    a.Ratio = 1.5;
    a.Big = int64_t{1} << 40;
    a.Enabled = false;
    a.Count = 5;
    a.Limit = 9;  // stored only while enabled: not written
    Bytes e;
    e.Sig().Str("TSampleControl").Str("A");
    e.Str("Caption").Va(VT::vaString).Str("x");
    e.Str("Shape").Va(VT::vaIdent).Str("shSquare");
    e.Str("Options").Va(VT::vaSet).Str("soBold").Str("soItalic").End();
    // 1.5 as a 10-byte extended, lowest byte first. The mantissa C000000000000000 holds an
    // explicit leading 1 and the half; the exponent 3FFF is the bias itself, so the value is 1.5
    // times 2 to the power 0.
    e.Str("Ratio").Va(VT::vaExtended).Raw(std::string("\0\0\0\0\0\0\0\xC0\xFF\x3F", 10));
    e.Str("Big").Va(VT::vaInt64).Le<int64_t>(int64_t{1} << 40);
    e.Str("Enabled").Va(VT::vaFalse);
    e.Str("Count").Va(VT::vaInt8).U8(5);
    e.Str("Items").Va(VT::vaCollection).End();  // collections are always written
    // The first zero ends the root's properties, the second its list of children, which is empty.
    e.End().End();
    EXPECT_EQ(WriteTree(a), e.s);

    // Enabled again: Limit is stored, and Enabled (at its default) is not.
    a.Enabled = true;
    const std::string bytes = WriteTree(a);
    EXPECT_EQ(bytes.find("Enabled"), std::string::npos);
    // The search pattern holds the length byte, the name, the value type and the value, so it
    // matches the complete property and not just the word "Limit".
    EXPECT_NE(bytes.find(Bytes().Str("Limit").Va(VT::vaInt8).U8(9).s), std::string::npos);
}

TEST(ComponentStream, WriterValueEncodings) {
    struct Case {
        std::function<void(TWriter&)> write;
        std::string bytes;
    };
    // Integers take the smallest type that holds them: 127 and -128 fit one byte, 128 needs two,
    // -32769 is one below the 16-bit range and 2147483648 one above the 32-bit range. A string of
    // 256 bytes no longer fits a one-byte length. "Łódź" is counted as 4 UTF-16 units, not as its
    // 7 UTF-8 bytes. For -1.0 the exponent word BFFF is 3FFF with the sign bit set.
    const std::vector<Case> cases = {
        {[](TWriter& w) { w.WriteInteger(127); }, Bytes().Va(VT::vaInt8).U8(0x7F).s},
        {[](TWriter& w) { w.WriteInteger(-128); }, Bytes().Va(VT::vaInt8).U8(0x80).s},
        {[](TWriter& w) { w.WriteInteger(128); }, Bytes().Va(VT::vaInt16).Le<int16_t>(128).s},
        {[](TWriter& w) { w.WriteInteger(-32769); }, Bytes().Va(VT::vaInt32).Le<int32_t>(-32769).s},
        {[](TWriter& w) { w.WriteInteger(2147483648LL); }, Bytes().Va(VT::vaInt64).Le<int64_t>(2147483648LL).s},
        {[](TWriter& w) { w.WriteSingle(0.25f); }, Bytes().Va(VT::vaSingle).Le<float>(0.25f).s},
        {[](TWriter& w) { w.WriteDouble(-2.5); }, Bytes().Va(VT::vaDouble).Le<double>(-2.5).s},
        {[](TWriter& w) { w.WriteCurrency(12.3456); }, Bytes().Va(VT::vaCurrency).Le<int64_t>(123456).s},
        {[](TWriter& w) { w.WriteDate(45351.5); }, Bytes().Va(VT::vaDate).Le<double>(45351.5).s},
        {[](TWriter& w) { w.WriteFloat(-1.0); },
         Bytes().Va(VT::vaExtended).Raw(std::string("\0\0\0\0\0\0\0\x80\xFF\xBF", 10)).s},
        {[](TWriter& w) { w.WriteString(std::string(256, 'a')); },
         Bytes().Va(VT::vaLString).Le<int32_t>(256).Raw(std::string(256, 'a')).s},
        {[](TWriter& w) { w.WriteString("Łódź"); },
         Bytes().Va(VT::vaWString).Le<int32_t>(4).Raw(std::string("\x41\x01\xF3\x00\x64\x00\x7A\x01", 8)).s},
        {[](TWriter& w) { w.WriteUTF8String("ż"); }, Bytes().Va(VT::vaUTF8String).Le<int32_t>(2).Raw("ż").s},
        {[](TWriter& w) { w.WriteIdent("true"); }, Bytes().Va(VT::vaTrue).s},
        {[](TWriter& w) { w.WriteIdent("nil"); }, Bytes().Va(VT::vaNil).s},
        {[](TWriter& w) { w.WriteIdent("Null"); }, Bytes().Va(VT::vaNull).s},
        {[](TWriter& w) { w.WriteIdent("clRed"); }, Bytes().Va(VT::vaIdent).Str("clRed").s},
        {[](TWriter& w) { w.WriteBinary(std::string("\0\1", 2)); },
         Bytes().Va(VT::vaBinary).Le<int32_t>(2).Raw(std::string("\0\1", 2)).s},
        {[](TWriter& w) {
             // The prefix is 0xF0 plus one bit per flag: inherited 1, child position 2, inline 4.
             // Inherited with child position gives 0xF3, and the position follows as an ordinary
             // integer. With no flags nothing is written at all, as the last case shows.
             w.WritePrefix(TFilerFlags{ffInherited, ffChildPos}, 3);
         },
         Bytes().U8(0xF3).Va(VT::vaInt8).U8(3).s},
        {[](TWriter& w) { w.WritePrefix(TFilerFlags{ffInline}, 0); }, Bytes().U8(0xF4).s},
        {[](TWriter& w) { w.WritePrefix(TFilerFlags{}, 0); }, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TMemoryStream s;
        // The stream is inspected while the writer is still alive, so the bytes must have arrived
        // by the end of the call.
        TWriter w(s);
        cases[i].write(w);
        EXPECT_EQ(s.DataString(), cases[i].bytes) << "case " << i;
    }
}

TEST(ComponentStream, ColoursAreWrittenByNameAndUnsignedFieldsKeepTheirBits) {
    TSampleControl a(nullptr);
    a.Font->Color = 0x1FFFFFFF;  // clNone
    std::string bytes = WriteTree(a);
    EXPECT_NE(bytes.find(Bytes().Str("Font.Color").Va(VT::vaIdent).Str("clNone").s), std::string::npos);

    // 0xFF000005 is 4278190085 unsigned; less 2 to the power 32 it is -16777211, which fits
    // vaInt32. Written as an unsigned value it would need vaInt64.
    a.Font->Color = 0xFF000005;  // a system colour: negative as a 32-bit integer
    bytes = WriteTree(a);
    EXPECT_NE(bytes.find(Bytes().Str("Font.Color").Va(VT::vaInt32).Le<int32_t>(-16777211).s), std::string::npos);
    EXPECT_EQ(ReadTree(bytes)->Font->Color, 0xFF000005u);
}

// Every value type, read from hand-built bytes into the properties.
TEST(ComponentStream, ReaderTakesEveryValueType) {
    Bytes b;
    b.Sig().Str("TSampleControl").Str("Root");
    // Four UTF-16 units, low byte first: 0141, 00F3, 0064, 017A. The count is in units, so 8 bytes
    // follow.
    b.Str("Caption").Va(VT::vaWString).Le<int32_t>(4).Raw(std::string("\x41\x01\xF3\x00\x64\x00\x7A\x01", 8));
    b.Str("Count").Va(VT::vaInt16).Le<int16_t>(300);
    b.Str("Tag").Va(VT::vaInt32).Le<int32_t>(-70000);
    b.Str("Big").Va(VT::vaInt64).Le<int64_t>(-(int64_t{1} << 50));
    // 0xFD is -3 as a signed byte; the reader has to extend the sign, or Limit would become 253.
    b.Str("Limit").Va(VT::vaInt8).U8(0xFD);
    b.Str("Ratio").Va(VT::vaExtended).Raw(std::string("\0\0\0\0\0\0\0\xC0\xFF\x3F", 10));
    b.Str("Scale").Va(VT::vaSingle).Le<float>(0.25f);
    b.Str("Price").Va(VT::vaCurrency).Le<int64_t>(123456);
    b.Str("When").Va(VT::vaDate).Le<double>(45351.5);
    b.Str("Shape").Va(VT::vaIdent).Str("SHTRIANGLE");  // identifiers match without regard to case
    b.Str("Enabled").Va(VT::vaFalse);
    // Elements may come in any order, here the reverse of the enumeration.
    b.Str("Options").Va(VT::vaSet).Str("soUnderline").Str("soBold").End();
    b.Str("Letter").Va(VT::vaString).Str("Z");
    b.Str("Font.Name").Va(VT::vaString).Str("Courier");
    b.Str("Font.Color").Va(VT::vaIdent).Str("clnone");
    b.Str("Font.Size").Va(VT::vaInt8).U8(9);
    b.Str("Font.Style").Va(VT::vaSet).End();
    b.Str("Items").Va(VT::vaCollection);
    // The integer before the list is optional. The reader has to look at the value type to tell an
    // order value from the start of the item's properties.
    b.Va(VT::vaInt8).U8(0).Va(VT::vaList);  // item with an order value
    // The length counts bytes: three letters of two bytes each and a "w" make 7.
    b.Str("Caption").Va(VT::vaUTF8String).Le<int32_t>(7).Raw("żółw");
    b.Str("Value").Va(VT::vaDouble).Le<double>(2.5);
    // Child is defined further down, so the name cannot be resolved yet when the item is read.
    b.Str("Link").Va(VT::vaIdent).Str("Child");
    b.End();
    // An integer is accepted for a floating-point property, so 7 arrives as 7.0.
    b.Va(VT::vaList).Str("Value").Va(VT::vaInt8).U8(7).End();  // and one without
    b.End();
    // The strings of one list may each use a different encoding; the reader chooses by the type
    // byte before each of them.
    b.Str("Lines.Strings").Va(VT::vaList).Va(VT::vaString).Str("a").Va(VT::vaLString).Le<int32_t>(2).Raw("bb");
    b.Va(VT::vaWString).Le<int32_t>(1).Raw(std::string("\x07\x01", 2)).End();
    b.Str("Data").Va(VT::vaBinary).Le<int32_t>(3).Raw("\x01\x02\x03");
    b.Str("OnClick").Va(VT::vaIdent).Str("RootClick");
    b.Str("Buddy").Va(VT::vaIdent).Str("Child");
    b.End();
    // The prefix stands where the length of the class name would otherwise be, and its high four
    // bits, all set, tell the two apart. 0xF2 announces a child position, here 0.
    b.U8(0xF2).Va(VT::vaInt8).U8(0).Str("TSampleControl").Str("Child");  // child position
    b.Str("Caption").Va(VT::vaString).Str("c").End().End();
    // Inline needs no extra value, so the class name follows the prefix at once. The two ends
    // close the properties and the empty child list.
    b.U8(0xF4).Str("TSampleControl").Str("Inl").End().End();  // inline
    b.End();

    auto root = ReadTree(b.s);
    ASSERT_TRUE(root);
    TSampleControl& r = *root;
    EXPECT_EQ(r.GetName(), "Root");
    EXPECT_EQ(r.Caption, "Łódź");
    EXPECT_EQ(r.Count, 300);
    EXPECT_EQ(r.Tag, -70000);
    EXPECT_EQ(r.Big, -(int64_t{1} << 50));
    EXPECT_EQ(r.Limit, -3);
    EXPECT_EQ(r.Ratio, 1.5);
    EXPECT_EQ(r.Scale, 0.25f);
    EXPECT_DOUBLE_EQ(r.Price, 12.3456);
    EXPECT_EQ(r.When, 45351.5);
    EXPECT_EQ(r.Shape, shTriangle);
    EXPECT_FALSE(r.Enabled);
    EXPECT_EQ(r.Options, (TSampleOptions{soBold, soUnderline}));
    EXPECT_EQ(r.Letter, 'Z');
    EXPECT_EQ(r.Font->Name, "Courier");
    EXPECT_EQ(r.Font->Color, 0x1FFFFFFFu);
    EXPECT_EQ(r.Font->Size, 9);
    ASSERT_EQ(r.Items.Count(), 2);
    auto* child = dynamic_cast<TSampleControl*>(r.FindComponent("Child"));
    ASSERT_TRUE(child);
    EXPECT_EQ(r.Items.ItemAs<TSampleItem>(0)->Caption, "żółw");
    EXPECT_EQ(r.Items.ItemAs<TSampleItem>(0)->Value, 2.5);
    EXPECT_EQ(r.Items.ItemAs<TSampleItem>(0)->Link, child);
    EXPECT_EQ(r.Items.ItemAs<TSampleItem>(1)->Value, 7.0);
    ASSERT_EQ(r.Lines.Count(), 3);
    EXPECT_EQ(r.Lines[0], "a");
    EXPECT_EQ(r.Lines[1], "bb");
    EXPECT_EQ(r.Lines[2], "ć");
    EXPECT_EQ(r.Data, "\x01\x02\x03");
    EXPECT_EQ(r.OnClick.Name, "RootClick");
    EXPECT_EQ(r.GetBuddy(), child);
    EXPECT_EQ(child->Caption, "c");
    EXPECT_EQ(child->ParentControl, &r);
    auto* inl = dynamic_cast<TSampleControl*>(r.FindComponent("Inl"));
    ASSERT_TRUE(inl);
    EXPECT_TRUE(inl->ComponentState().Contains(csInline));
}

TEST(ComponentStream, ReferencesAreResolvedAfterTheWholeTreeAndFollowFrees) {
    // Covers a reference forward to a later sibling, one back to the root itself and one to a name
    // that does not exist. The last stays null and raises no error.
    Bytes b;
    b.Sig().Str("TSampleControl").Str("Root");
    b.Str("Buddy").Va(VT::vaIdent).Str("Later");  // defined further down
    b.End();
    b.Str("TSampleControl").Str("Later").Str("Buddy").Va(VT::vaIdent).Str("Root").End().End();
    b.Str("TSampleControl").Str("Lost").Str("Buddy").Va(VT::vaIdent).Str("Nobody").End().End();
    b.End();
    auto root = ReadTree(b.s);
    auto* later = dynamic_cast<TSampleControl*>(root->FindComponent("Later"));
    ASSERT_TRUE(later);
    EXPECT_EQ(root->GetBuddy(), later);
    EXPECT_EQ(later->GetBuddy(), root.get());
    EXPECT_EQ(dynamic_cast<TSampleControl*>(root->FindComponent("Lost"))->GetBuddy(), nullptr);
    // The link made by the reader must be registered for free notification just like one set in
    // code, or the root would keep a dangling pointer.
    delete later;  // free notification clears the reference
    EXPECT_EQ(root->GetBuddy(), nullptr);
}

TEST(ComponentStream, AnEmptyCollectionListKeepsTheItems) {
    TSampleControl a(nullptr);
    a.Items.Add();
    a.Items.Add();
    Bytes b;
    // The list holds no items, so the two that are there stay. Collections are always written,
    // even empty ones, so this form is common in streams.
    b.Sig().Str("TSampleControl").Str("").Str("Items").Va(VT::vaCollection).End().End().End();
    TClassRegistry registry = SampleRegistry();
    TMemoryStream s(b.s);
    ReadComponentFromStream(s, registry, &a);
    EXPECT_EQ(a.Items.Count(), 2);
}

// ---- errors -------------------------------------------------------------------------------
TEST(ComponentStream, EveryTruncationRaisesEReadError) {
    const std::string bytes = SampleComponentStream();
    // Covers every proper prefix from zero bytes up to all but the last one. Any cut must end in
    // EReadError, neither in another exception nor in a tree that is silently incomplete.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_THROW(ReadTree(bytes.substr(0, n)), EReadError) << "cut at " << n;
    }
}

TEST(ComponentStream, MalformedStreamsRaiseEReadError) {
    // Leaves the property list of the root open, so that a case can add its faulty property
    // directly; cases about children close it first with End().
    auto head = [] { return Bytes().Sig().Str("TSampleControl").Str("R"); };
    std::string deepList = head().Str("Unknown").s;
    // Opens 100 lists inside each other and closes none.
    for (int i = 0; i < 100; ++i) deepList += static_cast<char>(VT::vaList);
    std::string deepChildren = head().End().s;
    // Each component ends its properties but not its children, so the next one is read as its
    // child and the depth grows by one per turn.
    for (int i = 0; i < 100; ++i) deepChildren += Bytes().Str("TSampleControl").Str("").End().s;
    // The long lengths must be checked against what is left in the stream before memory is taken.
    // 0x40000000 UTF-16 units are 2 to the power 31 bytes, one more than a signed 32-bit size can
    // hold, so doubling the count must not overflow.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"bad signature", Bytes().Raw("TPF1").Str("TSampleControl").Str("R").End().End().s},
        {"empty", ""},
        {"value type out of range", head().Str("Count").U8(0x16).End().End().s},
        {"negative long string", head().Str("Caption").Va(VT::vaLString).Le<int32_t>(-1).End().End().s},
        {"long string past the end", head().Str("Caption").Va(VT::vaLString).Le<int32_t>(0x7FFFFFF0).End().End().s},
        {"wide string past the end", head().Str("Caption").Va(VT::vaWString).Le<int32_t>(0x40000000).End().End().s},
        {"binary past the end", head().Str("Data").Va(VT::vaBinary).Le<int32_t>(1000).Raw("ab").s},
        {"list nested too deep", deepList},
        {"components nested too deep", deepChildren},
        {"collection item without list",
         head().Str("Junk").Va(VT::vaCollection).Va(VT::vaInt8).U8(1).s + "\x02\x00\x00"},
        {"no end of children", head().End().s},
        {"invalid component name", head().End().Str("TSampleControl").Str("1abc").End().End().End().s},
        {"child of a class that is no component", head().End().Str("TSampleFont").Str("F").End().End().End().s},
    };
    for (const auto& [what, bytes] : cases) {
        // Just the exception type is checked, so a case also passes when an earlier check than the
        // one it is named after rejects the stream.
        EXPECT_THROW(ReadTree(bytes), EReadError) << what;
    }
}

TEST(ComponentStream, UnknownPropertyFailsWithThePathAndOnErrorSkipsIt) {
    // Mixes faulty parts with good ones. After each fault the reader has to skip exactly one value
    // and stand at the next name, or the good parts behind it would be misread.
    auto stream = [] {
        Bytes b;
        b.Sig().Str("TSampleControl").Str("Root");
        b.Str("Count").Va(VT::vaInt8).U8(1);
        // The unknown property holds a list of two values, so skipping has to go on to the end of
        // the list and not stop after its first value.
        b.Str("Colour").Va(VT::vaList).Va(VT::vaInt8).U8(1).Va(VT::vaString).Str("x").End();
        b.Str("Font.Weight").Va(VT::vaInt8).U8(2);
        b.Str("Shape").Va(VT::vaIdent).Str("shHexagon");  // no such identifier
        // The first element is valid and the second is not; the rest of the set up to its zero
        // byte still has to be read away.
        b.Str("Options").Va(VT::vaSet).Str("soBold").Str("soBlink").End();
        b.Str("Tag").Va(VT::vaString).Str("seven");  // wrong value type
        b.Str("Items")
            .Va(VT::vaCollection)
            .Va(VT::vaList)
            .Str("Bogus")
            .Va(VT::vaTrue)
            .Str("Value")
            .Va(VT::vaInt8)
            .U8(4)
            .End()
            .End();
        b.Str("Caption").Va(VT::vaString).Str("after");
        b.End();
        // Skipping an unknown class includes its children, so Sub must not turn up under the root.
        b.Str("TUnknownThing").Str("U").Str("A").Va(VT::vaInt8).U8(1).End();  // unknown class, with a child
        b.Str("TSampleControl").Str("Sub").End().End().End();
        b.Str("TSampleControl").Str("Kept").End().End();
        b.End();
        return b.s;
    }();
    try {
        // Without a handler reading stops at the first fault, Colour, and the message is extended
        // with the path of component and property.
        ReadTree(stream);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Error reading Root.Colour: Property Colour does not exist");
    }

    std::vector<std::string> messages;
    // Returning true tells the reader to carry on. The handler gets the plain message, without the
    // "Error reading" path in front.
    auto root = ReadTree(stream, [&](const std::string& m) {
        messages.push_back(m);
        return true;
    });
    ASSERT_TRUE(root);
    // One message per fault in stream order; the three equal ones belong to Shape, Options and
    // Tag.
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Property Colour does not exist", "Property Font.Weight does not exist",
                                        kInvalid, kInvalid, kInvalid, "Property Bogus does not exist",
                                        "Class TUnknownThing not found"}));
    EXPECT_EQ(root->Count, 1);
    EXPECT_EQ(root->Shape, shCircle);
    EXPECT_EQ(root->Caption, "after");
    ASSERT_EQ(root->Items.Count(), 1);
    EXPECT_EQ(root->Items.ItemAs<TSampleItem>(0)->Value, 4.0);
    // Kept is the one component left: TUnknownThing was dropped together with its child Sub.
    EXPECT_EQ(root->ComponentCount(), 1);
    EXPECT_TRUE(root->FindComponent("Kept"));
}

TEST(ComponentStream, UnknownClassWithoutHandlerRaisesEClassNotFound) {
    Bytes b;
    b.Sig().Str("TSampleControl").Str("R").End().Str("TNope").Str("N").End().End().End();
    // The unknown class is met once as a child and once as the root, and both raise the same
    // exception.
    EXPECT_THROW(ReadTree(b.s), EClassNotFound);
    EXPECT_THROW(ReadTree(Bytes().Sig().Str("TNope").Str("").End().End().s), EClassNotFound);
}

TEST(ComponentStream, AFailedReadIntoAGivenRootLeavesItUsable) {
    TClassRegistry registry = SampleRegistry();
    TSampleControl root(nullptr);
    const std::string bytes = SampleComponentStream();
    // Cutting just 3 bytes at the end means the root's properties and child components have been
    // read before the failure, which leaves the most state to tidy up.
    TMemoryStream s(bytes.substr(0, bytes.size() - 3));
    EXPECT_THROW(ReadComponentFromStream(s, registry, &root), EReadError);
    // The loading flag must be taken back on failure too, for the root and for the components
    // already created, since the normal end of reading is never reached.
    EXPECT_FALSE(root.ComponentState().Contains(csLoading));
    for (int i = 0; i < root.ComponentCount(); ++i)
        EXPECT_FALSE(root.Components(i)->ComponentState().Contains(csLoading));
    // Frees what the failed read created, so the second read starts without leftover components.
    root.DestroyComponents();
    TMemoryStream again(bytes);
    ReadComponentFromStream(again, registry, &root);
    // The first attempt had already filled the root's collection, so equal bytes also show that a
    // stored list with items replaces the old ones and does not add to them.
    EXPECT_EQ(WriteTree(root), bytes);
}

}  // namespace
}  // namespace qmx
