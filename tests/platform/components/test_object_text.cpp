// Object text form of the binary component stream: both conversions, their
// layout rules, malformed input, and a cross-check with Free Pascal's
// converters (tests/platform/fpc/objtext.pas).
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/components/component_stream.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "component_fixtures.h"
#include "test_util/fpc_objtext.h"

namespace qmx {
namespace {

// ---- binary fixtures, byte by byte ---------------------------------------------

class Bin {
public:
    // Bytes go in as they are, with no length or type tag, which lets a finished value such as
    // another Bin's b be spliced in. Returning *this is what lets the fixtures read as one chain.
    Bin& Raw(std::string_view s) {
        b += s;
        return *this;
    }
    // Keeps only the low eight bits, so an int above 255 wraps without notice.
    Bin& Byte(int v) {
        b += static_cast<char>(v);
        return *this;
    }
    // A one-byte length comes first, so the text may hold 255 bytes at most; 256 would be stored
    // as length 0. An empty string is a single zero byte, the same byte End() writes.
    Bin& Str(std::string_view s) { return Byte(static_cast<int>(s.size())).Raw(s); }
    template <typename T>
    Bin& LE(T v) {
        // The width written is that of the argument's type, not of its value. That is why lengths
        // are cast to int32_t before they get here: a size_t would add eight bytes instead of
        // four.
        char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));  // the test host is little-endian
        return Raw(std::string_view(raw, sizeof(T)));
    }
    Bin& Sig() { return Raw("TPF0"); }
    // The class comes before the name, the reverse of the text form "Form1: TForm". Properties
    // follow up to one End(), then child objects up to a second End(), so even an empty object
    // needs two.
    Bin& Obj(std::string_view cls, std::string_view name) { return Str(cls).Str(name); }
    // Goes directly before Obj(). Flag 1 is inherited, 2 says a child position follows, 4 is
    // inline. With flag 2 the position must be added as an integer value between the prefix and
    // the class name.
    Bin& Prefix(int flags) { return Byte(0xF0 | flags); }
    Bin& Prop(std::string_view name) { return Str(name); }
    // One zero byte closes whatever is open: a property list, a child list, a list, a collection
    // or one item. Nesting is therefore only a matter of how many End() calls follow.
    Bin& End() { return Byte(0); }
    // The value methods from here on write a type tag and then the payload; the property name has
    // to be added first with Prop().
    Bin& Int8(int8_t v) { return Byte(2).LE(v); }
    Bin& Int16(int16_t v) { return Byte(3).LE(v); }
    Bin& Int32(int32_t v) { return Byte(4).LE(v); }
    Bin& Int64(int64_t v) { return Byte(19).LE(v); }
    // 10-byte extended from its mantissa and sign/exponent word.
    Bin& ExtRaw(uint64_t mantissa, uint16_t signExp) { return Byte(5).LE(mantissa).LE(signExp); }
    // Widens a double, so the low mantissa bits come out zero. A value such as 0.1 at full
    // extended precision cannot be made this way and needs ExtRaw().
    Bin& Ext(double v) {
        uint8_t e[10];
        DoubleToExtendedBytes(v, e);
        return Byte(5).Raw(std::string_view(reinterpret_cast<char*>(e), 10));
    }
    Bin& Dbl(double v) { return Byte(21).LE(v); }
    Bin& Sgl(float v) { return Byte(15).LE(v); }
    // Takes the stored integer, which counts ten-thousandths: 1.5 is passed as 15000.
    Bin& Cur(int64_t raw) { return Byte(16).LE(raw); }
    Bin& Date(double v) { return Byte(17).LE(v); }
    // The length is a single byte here, so text over 255 bytes has to use LString(), which stores
    // four.
    Bin& String(std::string_view bytes) { return Byte(6).Str(bytes); }
    Bin& LString(std::string_view bytes) { return Byte(12).LE(static_cast<int32_t>(bytes.size())).Raw(bytes); }
    Bin& WString(std::u16string_view s) {
        Byte(18).LE(static_cast<int32_t>(s.size()));
        for (char16_t c : s) LE(static_cast<uint16_t>(c));
        return *this;
    }
    // Unlike WString(), the length is in bytes: a Polish letter such as ż counts 2.
    Bin& Utf8(std::string_view bytes) { return Byte(20).LE(static_cast<int32_t>(bytes.size())).Raw(bytes); }
    Bin& Ident(std::string_view s) { return Byte(7).Str(s); }
    Bin& False() { return Byte(8); }
    Bin& True() { return Byte(9); }
    Bin& Nil() { return Byte(13); }
    // The same zero byte as End(). Only its place tells them apart: right after a property name it
    // is a value, where a name is expected it closes the list.
    Bin& Null() { return Byte(0); }
    Bin& Binary(std::string_view bytes) { return Byte(10).LE(static_cast<int32_t>(bytes.size())).Raw(bytes); }
    // There is no element count; an empty name ends the set. An empty string among the elements
    // would therefore cut the set short.
    Bin& Set(const std::vector<std::string>& elements) {
        Byte(11);
        for (auto& e : elements) Str(e);
        return Str("");
    }
    // Opens a list that has no length, so it must be closed by End() after its last value.
    Bin& List() { return Byte(1); }
    Bin& Collection() { return Byte(14); }
    // Each collection item starts with the list marker, the same byte as List(), and needs its own
    // End() before the one that closes the collection.
    Bin& Item() { return Byte(1); }

    // The bytes built so far. It is public so that a value can be taken out and wrapped by
    // OneProp() or joined into a larger fixture.
    std::string b;
};

// A root "object Form1: TForm" with one property P holding `value`.
std::string OneProp(const Bin& value) { return Bin().Sig().Obj("TForm", "Form1").Prop("P").Raw(value.b).End().End().b; }
// The text that OneProp() should turn into. Values that span lines bring their own indentation,
// counted from a property that already stands two blanks in.
std::string OnePropText(const std::string& valueText) { return "object Form1: TForm\n  P = " + valueText + "\nend\n"; }

// Counts upward from first and wraps after 255, so each byte of a fixture shows its own position:
// Bytes(33) ends in 0x20.
std::string Bytes(size_t n, size_t first = 0) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>((first + i) & 0xFF);
    return s;
}

// Makes a failed comparison of binary strings readable, as "F0 02 " rather than raw control bytes.
std::string Hex(std::string_view s) {
    static const char* digits = "0123456789ABCDEF";
    std::string r;
    // The unsigned type matters: with a signed char a byte such as 0xF0 would be negative, and the
    // shift would give a negative index into digits.
    for (unsigned char c : s) {
        r += digits[c >> 4];
        r += digits[c & 15];
        r += ' ';
    }
    return r;
}

// The value rows shared by the layout test and the oracle.
struct ValueRow {
    // More than a trace message: RoundTrips and OracleRows() search the labels for words such as
    // "infinity", "extended", "quote" or "list" to decide how a row is treated. Rewording a label
    // can change which checks run on it.
    const char* label;
    // Just the type tag and payload, without property or object around it, so that the rows can be
    // used alone or strung together as in RichFixture().
    Bin value;
    std::string text;  // the text after "P = "
    // False where the text holds the value rounded, or where the text is
    // stored back in another value type (the one chosen for that text).
    bool binaryRoundTrip = true;
};

// The rows feed the layout test, the round trips, the damaged input tests and the Free Pascal
// comparison, so a row added here must hold in all of them or be given an exception in
// OracleRows().
std::vector<ValueRow> ValueRows() {
    // Two limits can be read off the rows. Binary data breaks after 32 bytes, so 33 bytes give one
    // full line and "20}". One third has 16 significant digits, then two zeros to fill 18
    // decimals; that text names a slightly different number, so its bytes do not survive the way
    // back.
    return {
        {"int8", Bin().Int8(-5), "-5"},
        {"int16", Bin().Int16(-300), "-300"},
        {"int32", Bin().Int32(100000), "100000"},
        {"int64", Bin().Int64(10000000000), "10000000000"},
        {"int64 min", Bin().Int64(INT64_MIN), "-9223372036854775808"},
        // Extended and double: fixed notation, 16 significant digits, 18 decimals.
        {"extended 1.5", Bin().Ext(1.5), "1.500000000000000000"},
        {"extended 0.1", Bin().ExtRaw(0xCCCCCCCCCCCCCCCDull, 0x3FFB), "0.100000000000000000"},
        {"extended 1/3 of a double", Bin().Ext(1.0 / 3.0), "0.333333333333333300", false},
        {"extended -1.25e-7", Bin().Ext(-1.25e-7), "-0.000000125000000000", false},
        {"extended 1e20 (more integer digits than precision)", Bin().Ext(1e20), "1E20"},
        {"extended 123456789012345678", Bin().Ext(123456789012345678.0), "1.234567890123457E17", false},
        {"extended below the 18th decimal", Bin().Ext(1e-20), "0.000000000000000000", false},
        {"extended rounding up into the 18th decimal", Bin().Ext(5e-19), "0.000000000000000001", false},
        {"extended zero", Bin().Ext(0.0), "0.000000000000000000"},
        {"extended 2^63", Bin().ExtRaw(0x8000000000000000ull, 0x403E), "9.223372036854776E18", false},
        {"extended infinity", Bin().ExtRaw(0x8000000000000000ull, 0xFFFF), "-INF"},
        {"double 2.5", Bin().Dbl(2.5), "2.500000000000000000", false},
        // Single, currency and date: general format, 15 digits, type letter.
        {"single 0.1", Bin().Sgl(0.1f), "0.100000001490116s"},
        {"single 3", Bin().Sgl(3.0f), "3s"},
        {"currency 1.5 (stored as 15000)", Bin().Cur(15000), "15000c"},
        {"currency -0.0001", Bin().Cur(-1), "-1c"},
        {"date", Bin().Date(45000.25), "45000.25d"},
        {"date 1e-5 (exponent form below 0.0001)", Bin().Date(1e-5), "1E-5d"},
        // Strings: printable ASCII quoted, everything else (and the quote) as #n.
        {"string", Bin().String("abc"), "'abc'"},
        {"string with quote", Bin().String("Don't"), "'Don'#39't'"},
        {"string with controls", Bin().String("a\r\nb\t"), "'a'#13#10'b'#9"},
        {"string with DEL", Bin().String("a\x7F"), "'a\x7F'"},
        {"empty string", Bin().String(""), "''"},
        {"ANSI Polish text", Bin().String("Za\xBF\xF3\xB3w \xA5\xA3"), "'Za'#380#243#322'w '#260#321", false},
        {"long string type", Bin().LString("xyz"), "'xyz'", false},
        {"wide string", Bin().WString(u"Za\u017C\U0001F600"), "'Za'#380#55357#56832", false},
        {"empty wide string", Bin().WString(u""), "''", false},
        {"UTF-8 string", Bin().Utf8("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87!"), "'Za'#380#243#322#263'!'"},
        {"UTF-8 string with a bad byte", Bin().Utf8("a\xFF"), "'a'#65533", false},
        {"ident", Bin().Ident("alClient"), "alClient"},
        {"false", Bin().False(), "False"},
        {"true", Bin().True(), "True"},
        {"nil", Bin().Nil(), "nil"},
        {"null", Bin().Null(), "Null"},
        {"empty set", Bin().Set({}), "[]"},
        {"set", Bin().Set({"fsBold", "fsItalic", "7"}), "[fsBold, fsItalic, 7]"},
        {"binary", Bin().Binary("\x0A\x0B\xFF"), "{0A0BFF}"},
        {"empty binary", Bin().Binary(""), "{}"},
        {"binary of 31 bytes stays on one line", Bin().Binary(Bytes(31)),
         "{000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E}"},
        {"binary of 33 bytes", Bin().Binary(Bytes(33)),
         "{\n    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\n    20}"},
        {"empty list", Bin().List().End(), "()"},
        {"list", Bin().List().Int8(1).String("two").List().End().End(), "(\n    1\n    'two'\n    ())"},
        {"nested list", Bin().List().List().Int8(1).End().End(), "(\n    (\n      1))"},
        {"empty collection", Bin().Collection().End(), "<>"},
        {"collection", Bin().Collection().Item().Prop("X").Int8(7).Prop("Name").String("a").End().Item().End().End(),
         "<\n    item\n      X = 7\n      Name = 'a'\n    end\n    item\n    end>"},
        {"collection with item indices",
         Bin().Collection().Int8(2).Item().Prop("X").Int8(7).End().Int16(300).Item().End().End(),
         "<\n    item [2]\n      X = 7\n    end\n    item [300]\n    end>"},
    };
}

// Both sides get the same wrapping from OneProp() and OnePropText(), so a mismatch can only come
// from the value itself.
TEST(ObjectText, EveryValueTypeHasItsTextForm) {
    for (const auto& row : ValueRows()) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(ObjectBinaryToText(OneProp(row.value)), OnePropText(row.text));
    }
}

// The 64 counts characters of the value, not of the text, and an escape counts as one. A value
// that needs more than one line starts below the property name: 130 characters become lines of 64,
// 64 and 2.
TEST(ObjectText, LongStringsContinueWithPlusEvery64Characters) {
    const std::string a64(64, 'a'), a63(63, 'a'), x130(130, 'x');
    struct Row {
        const char* label;
        std::string value;
        // Follows "P = " directly, so a text that begins with a line break leaves a blank at the
        // end of the property line, and the converter has to produce that blank too.
        std::string text;
    } rows[] = {
        {"64 characters fit on the property line", a64, "'" + a64 + "'"},
        {"65 characters start on a line of their own", a64 + "b", "\n    '" + a64 + "' +\n    'b'"},
        {"an escape that completes a line", a63 + "\rbbbbbbbbbb", "\n    '" + a63 + "'#13 +\n    'bbbbbbbbbb'"},
        {"three lines", x130, "\n    '" + std::string(64, 'x') + "' +\n    '" + std::string(64, 'x') + "' +\n    'xx'"},
        {"only escapes", std::string(66, '\x01'),
         "\n    " +
             [] {
                 std::string s;
                 for (int i = 0; i < 64; ++i) s += "#1";
                 return s;
             }() +
             " +\n    #1#1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // The long string type is needed because its four-byte length leaves room; the type itself
        // leaves no trace in the text.
        EXPECT_EQ(ObjectBinaryToText(OneProp(Bin().LString(row.value))), OnePropText(row.text));
    }
    // Inside a list the continuation lines are indented one level deeper.
    EXPECT_EQ(ObjectBinaryToText(OneProp(Bin().List().String(a64 + "b").End())),
              OnePropText("(\n    \n      '" + a64 + "' +\n      'b')"));
}

TEST(ObjectText, ObjectHeadersNestingAndFilerFlags) {
    // Read the chain by its End() calls. Btn has two in a row, for its properties and its
    // children. Pnl has one, then the label as its child, and its second End() comes only after
    // the label's item, collection, properties and children are closed.
    const std::string binary = Bin()
                                   .Sig()
                                   .Obj("TForm", "Form1")
                                   .Prop("Caption")
                                   .String("Main")
                                   .Prop("Font.Style")
                                   .Set({"fsBold"})
                                   .End()
                                   .Prefix(2)
                                   .Int8(3)
                                   .Obj("TButton", "Btn")  // child position
                                   .Prop("Tag")
                                   .Int8(1)
                                   .End()
                                   .End()
                                   .Prefix(1)
                                   .Obj("TPanel", "Pnl")  // inherited
                                   .End()
                                   .Obj("TLabel", "")  // nameless child of the inherited panel
                                   .Prop("Items")
                                   .Collection()
                                   .Item()
                                   .Prop("X")
                                   .Int8(1)
                                   .End()
                                   .End()
                                   .End()
                                   .End()
                                   .End()
                                   .Prefix(4)
                                   .Obj("TFrame", "Frm")
                                   .End()
                                   .End()  // inline
                                   .Prefix(7)
                                   .Int16(-2)
                                   .Obj("TFrame", "Both")
                                   .End()
                                   .End()  // all flags
                                   .End()
                                   .b;
    // The child position is stored before the class but printed after it, in brackets. Flags 7 set
    // inherited, position and inline together; the text then says "inherited" and the inline flag
    // is not shown.
    EXPECT_EQ(ObjectBinaryToText(binary),
              "object Form1: TForm\n"
              "  Caption = 'Main'\n"
              "  Font.Style = [fsBold]\n"
              "  object Btn: TButton [3]\n"
              "    Tag = 1\n"
              "  end\n"
              "  inherited Pnl: TPanel\n"
              "    object TLabel\n"
              "      Items = <\n"
              "        item\n"
              "          X = 1\n"
              "        end>\n"
              "    end\n"
              "  end\n"
              "  inline Frm: TFrame\n"
              "  end\n"
              "  inherited Both: TFrame [-2]\n"
              "  end\n"
              "end\n");
    // A root written without a name (as chart files are) shows only its class.
    EXPECT_EQ(ObjectBinaryToText(Bin().Sig().Obj("TChart", "").End().End().b), "object TChart\nend\n");
}

// String values do not need the mark, because their non-ASCII characters are written as #n. A name
// has no such escape, so its letters have to stand in the text as UTF-8.
TEST(ObjectText, NonAsciiNamesMakeTheTextUtf8WithByteOrderMark) {
    const std::string binary = Bin().Sig().Obj("TForm", "Okno\xC5\x82").Prop("P").Ident("Zielony").End().End().b;
    const std::string text = ObjectBinaryToText(binary);
    EXPECT_EQ(text,
              "\xEF\xBB\xBF"
              "object Okno\xC5\x82: TForm\n  P = Zielony\nend\n");
    // On the way back the mark must be skipped and the name kept as the same UTF-8 bytes, or the
    // binary would differ.
    EXPECT_EQ(ObjectTextToBinary(text), binary);
}

// Callers may keep an object in the middle of a larger stream, so both directions must leave the
// input at a known place and add to the output at its current position.
TEST(ObjectText, StreamFormsStopAfterTheRootAndAppendToTheOutput) {
    const std::string binary = OneProp(Bin().Int8(1));
    TMemoryStream in(binary + "trailing");
    TMemoryStream out("x");
    // Without the move to the end, where the text lands would depend on the position a new stream
    // starts with, and the "x" could be overwritten.
    out.Seek(0, TSeekOrigin::soEnd);
    ObjectBinaryToText(in, out);
    // The binary form closes itself with its last End(), so nothing has to be read past it and
    // "trailing" stays for the caller.
    EXPECT_EQ(in.GetPosition(), static_cast<int64_t>(binary.size()));
    EXPECT_EQ(out.DataString(), "x" + OnePropText("1"));

    const std::string text = OnePropText("1");
    // The two blanks make the stopping point visible: the parser skips them to reach the next
    // token, so the position ends up two beyond the text's length.
    TMemoryStream textIn(text + "  object");
    TMemoryStream binOut;
    ObjectTextToBinary(textIn, binOut);
    EXPECT_EQ(binOut.DataString(), binary);
    // The parser stops at the start of the token after the root's "end".
    EXPECT_EQ(textIn.GetPosition(), static_cast<int64_t>(text.size() + 2));

    // A failed conversion writes nothing.
    TMemoryStream bad(binary.substr(0, binary.size() - 1));
    TMemoryStream none;
    // Only the very last byte is missing, the one that closes the root's children. The failure
    // comes as late as it can, when nearly all of the text is known, and still none of it may
    // reach the output.
    EXPECT_THROW(ObjectBinaryToText(bad, none), EReadError);
    EXPECT_EQ(none.GetSize(), 0);
}

// ---- text → binary ----------------------------------------------------------------

TEST(ObjectText, TextValuesAreStoredWithTheirValueTypes) {
    // The type is chosen from the literal. Integers take the smallest type that fits: 128 is too
    // big for int8 and becomes int16, 2147483648 becomes int64. ASCII strings use the short type
    // up to 255 bytes and the long one from 256.
    struct Row {
        const char* label;
        std::string text;  // after "P = "
        // For other strings the shorter encoding wins. Two CJK characters are 6 bytes in UTF-8 but
        // 4 in UTF-16, so they are stored wide; #55357#56832 is 4 in both and is stored wide as
        // well; "Zażó" is 6 against 8 and becomes UTF-8.
        Bin value;
    } rows[] = {
        {"int8", "-128", Bin().Int8(-128)},
        {"int16", "128", Bin().Int16(128)},
        {"int32", "-32769", Bin().Int32(-32769)},
        {"int64", "2147483648", Bin().Int64(2147483648LL)},
        {"hex", "$FF", Bin().Int16(255)},
        {"extended", "1.5", Bin().Ext(1.5)},
        {"extended keeps all 64 mantissa bits", "0.100000000000000000", Bin().ExtRaw(0xCCCCCCCCCCCCCCCDull, 0x3FFB)},
        {"extended with exponent", "-2.5E-3", Bin().ExtRaw(0xA3D70A3D70A3D70Aull, 0xBFF6)},
        {"single", "0.5s", Bin().Sgl(0.5f)},
        {"currency holds the stored units", "15000c", Bin().Cur(15000)},
        {"currency rounds half to even", "2.5C", Bin().Cur(2)},
        {"date", "45000.25d", Bin().Date(45000.25)},
        {"ASCII string", "'abc'", Bin().String("abc")},
        {"doubled quote", "'Don''t'", Bin().String("Don't")},
        {"escapes", "'Don'#39't'#$41", Bin().String("Don'tA")},
        {"concatenation", "'ab' +\n    'cd' + #13", Bin().String("abcd\r")},
        {"long ASCII", "'" + std::string(256, 'z') + "'", Bin().LString(std::string(256, 'z'))},
        {"Polish as UTF-8", "'Za'#380#243", Bin().Utf8("Za\xC5\xBC\xC3\xB3")},
        {"raw UTF-8 inside quotes", "'Za\xC5\xBC'", Bin().Utf8("Za\xC5\xBC")},
        {"CJK as wide string (shorter than UTF-8)", "#20013#25991", Bin().WString(u"\u4E2D\u6587")},
        {"surrogate pair (UTF-8 no shorter)", "#55357#56832", Bin().WString(u"\U0001F600")},
        {"lone surrogate kept as wide string", "#55357'a'",
         Bin().WString(u"\xD83D"
                       u"a")},
        {"ident", "alClient", Bin().Ident("alClient")},
        {"dotted ident", "Form1.Button1", Bin().Ident("Form1.Button1")},
        {"false", "false", Bin().False()},
        {"true", "TRUE", Bin().True()},
        {"nil", "NIL", Bin().Nil()},
        {"null", "null", Bin().Null()},
        {"set", "[fsBold, 3]", Bin().Set({"fsBold", "3"})},
        {"empty set", "[ ]", Bin().Set({})},
        {"binary with blanks", "{0a0B\n  FF }", Bin().Binary("\x0A\x0B\xFF")},
        {"list", "(1 'a' ())", Bin().List().Int8(1).String("a").List().End().End()},
        {"collection", "<\n item [2]\n X = 1\n end\n ITEM\n END>",
         Bin().Collection().Int8(2).Item().Prop("X").Int8(1).End().Item().End().End()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // The wrapper repeats what OnePropText() gives, so the expected bytes are again those of
        // OneProp().
        const std::string got = ObjectTextToBinary("object Form1: TForm\n  P = " + row.text + "\nend\n");
        EXPECT_EQ(Hex(got), Hex(OneProp(row.value)));
    }
}

TEST(ObjectText, TextHeadersAndDottedNames) {
    // Shows what the parser forgives: keywords in any case, blanks around ':' and '.', a header
    // with only a class, and no line break after the last "end".
    const std::string text =
        "\xEF\xBB\xBF"
        "OBJECT Form1 : TForm\n"
        "  Font . Name = 'Arial'\n"
        "  Object Btn: TButton [3]\n"
        "  end\n"
        "  inherited TPanel\n"
        "  END\n"
        "  inline Frm: TFrame [-1]\n"  // a negative position is not stored
        "  end\n"
        "end";
    // "Font . Name" is joined into one property name, and "inherited TPanel" is stored with an
    // empty object name. Frm has flags 4 only: its [-1] sets neither flag 2 nor a position value.
    const std::string expected = Bin()
                                     .Sig()
                                     .Obj("TForm", "Form1")
                                     .Prop("Font.Name")
                                     .String("Arial")
                                     .End()
                                     .Prefix(2)
                                     .Int8(3)
                                     .Obj("TButton", "Btn")
                                     .End()
                                     .End()
                                     .Prefix(1)
                                     .Obj("TPanel", "")
                                     .End()
                                     .End()
                                     .Prefix(4)
                                     .Obj("TFrame", "Frm")
                                     .End()
                                     .End()
                                     .End()
                                     .b;
    EXPECT_EQ(Hex(ObjectTextToBinary(text)), Hex(expected));
}

// Every binary value row survives binary → text → binary byte for byte (rows
// whose text cannot hold the value exactly are left out), and the text of
// each survives text → binary → text.
TEST(ObjectText, RoundTrips) {
    for (const auto& row : ValueRows()) {
        SCOPED_TRACE(row.label);
        const std::string binary = OneProp(row.value);
        const std::string text = ObjectBinaryToText(binary);
        // The exception is picked by label, so it follows the row wherever it stands in the table.
        if (std::string(row.label).find("infinity") != std::string::npos) {
            // "-INF" is no number the parser knows.
            EXPECT_THROW(ObjectTextToBinary(text), EParserError);
            // Both checks below parse the text again and would throw for this row.
            continue;
        }
        // Holds for the inexact rows too. A double 2.5 comes back as extended, another type tag,
        // but prints as the same text.
        EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(text)), text);
        if (row.binaryRoundTrip) {
            // Byte equality needs a value that the digits hold exactly and a type that the parser
            // would choose for that text; binaryRoundTrip marks the rows where both are so.
            EXPECT_EQ(Hex(ObjectTextToBinary(text)), Hex(binary));
        }
    }
}

// ---- malformed input ----------------------------------------------------------------

std::string RichFixture() {
    // The root's header alone, left open so that the properties can be added after it.
    std::string b = Bin().Sig().Obj("TForm", "Form1").b;
    // Every row goes in under the name P. The converters do not object to a repeated name, so one
    // object can carry every value type.
    for (const auto& row : ValueRows()) b += Bin().Prop("P").Raw(row.value.b).b;
    // The first End() closes the root's properties. Then comes an inherited child at position 1,
    // so the fixture also has a filer prefix, and the three last End() calls close the child's
    // properties, its children and the root's children.
    b += Bin().End().Prefix(3).Int8(1).Obj("TButton", "B").Prop("Q").Int8(1).End().End().End().b;
    return b;
}

TEST(ObjectText, MalformedBinaryRaisesReadError) {
    const std::string good = RichFixture();
    // Has to come first: if the whole fixture were already rejected, each truncation below would
    // fail too and prove nothing.
    ASSERT_NO_THROW(ObjectBinaryToText(good));
    // Every truncation.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(ObjectBinaryToText(std::string_view(good).substr(0, n)), EReadError) << n;

    // Each row breaks one rule and is otherwise complete. A length of 0x7FFFFFFF with two bytes
    // behind it must end in the reader's error, and a collection index must be followed by the
    // list marker, not by a second integer.
    struct Row {
        const char* label;
        std::string binary;
    } rows[] = {
        {"signature", Bin().Raw("TPF1").Obj("T", "").End().End().b},
        {"unknown value type", OneProp(Bin().Byte(22))},
        {"prefix byte in a value", OneProp(Bin().Byte(0xF1))},
        {"negative length", OneProp(Bin().Byte(12).LE<int32_t>(-1))},
        {"length beyond the data", OneProp(Bin().Byte(18).LE<int32_t>(0x7FFFFFFF).Raw("ab"))},
        {"binary beyond the data", OneProp(Bin().Byte(10).LE<int32_t>(1000).Raw("ab"))},
        {"child position not an integer", Bin().Sig().Prefix(2).String("x").Obj("T", "").End().End().b},
        {"collection item without its list", OneProp(Bin().Collection().Int8(1).Int8(2).End())},
        {"lists nested too deep", OneProp(Bin().Raw(std::string(200, '\x01')).Raw(std::string(200, '\0')))},
        {"objects nested too deep",
         [] {
             Bin b;
             b.Sig();
             // With no properties, each object is closed by one End() and the next one becomes its
             // child, 100 levels down. The loop after it closes them all, so the stream is well
             // formed and only the depth can be refused.
             for (int i = 0; i < 100; ++i) b.Obj("T", "").End();
             for (int i = 0; i < 100; ++i) b.End();
             return b.b;
         }()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_THROW(ObjectBinaryToText(row.binary), EReadError);
    }
}

TEST(ObjectText, MalformedTextRaisesParserError) {
    // Some limits come from the binary form. A name has a one-byte length, so 256 letters do not
    // fit. A class name of 240 letters would start with length byte 0xF0, which a reader takes for
    // a filer prefix. 9223372036854775808 is one above the largest int64.
    struct Row {
        const char* label;
        std::string text;
    } rows[] = {
        {"empty", ""},
        {"no object keyword", "thing Form1: TForm\nend\n"},
        {"missing end", "object Form1: TForm\n  P = 1\n"},
        {"missing value", "object Form1: TForm\n  P =\nend\n"},
        {"missing equals", "object Form1: TForm\n  P 1\nend\n"},
        {"unterminated string", "object Form1: TForm\n  P = 'abc\n'\nend\n"},
        {"escape without digits", "object Form1: TForm\n  P = #\nend\n"},
        {"escape beyond 16 bits", "object Form1: TForm\n  P = #65536\nend\n"},
        {"string continuation without string", "object Form1: TForm\n  P = 'a' + 1\nend\n"},
        {"odd hex digits", "object Form1: TForm\n  P = {ABC}\nend\n"},
        {"unterminated binary", "object Form1: TForm\n  P = {AB\n"},
        {"integer overflow", "object Form1: TForm\n  P = 9223372036854775808\nend\n"},
        {"bad float", "object Form1: TForm\n  P = 1.5e\nend\n"},
        {"bad float with sign", "object Form1: TForm\n  P = 1-2\nend\n"},
        {"lone minus", "object Form1: TForm\n  P = -\nend\n"},
        {"currency out of range", "object Form1: TForm\n  P = 1e30c\nend\n"},
        {"unterminated list", "object Form1: TForm\n  P = (1 2\n"},
        {"unterminated set", "object Form1: TForm\n  P = [a, b\nend\n"},
        {"set of strings", "object Form1: TForm\n  P = ['a']\nend\n"},
        {"collection without item", "object Form1: TForm\n  P = <\n  X = 1\n  end>\nend\n"},
        {"collection unterminated", "object Form1: TForm\n  P = <\n  item\n"},
        {"class name whose length byte reads as filer flags", "object " + std::string(240, 'A') + "\nend\n"},
        {"identifier longer than 255", "object Form1: TForm\n  " + std::string(256, 'A') + " = 1\nend\n"},
        {"bad dotted ident", "object Form1: TForm\n  P = Form1.\nend\n"},
        {"lists nested too deep", "object F: T\n  P = " + std::string(100, '(') + std::string(100, ')') + "\nend\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_THROW(ObjectTextToBinary(row.text), EParserError);
    }
    // The message names the line.
    try {
        // The unknown character stands on the third line, after two good ones, so a parser that
        // always named the first or the last line would not pass.
        ObjectTextToBinary("object Form1: TForm\n  P = 1\n  Q = ?\nend\n");
        // Reached only when nothing was thrown; without it a parser that accepted '?' would pass
        // the test.
        FAIL();
    } catch (const EParserError& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
}

// Random damage to valid inputs: every outcome is a result or the converter's
// own error, never a crash or another exception.
TEST(ObjectText, DamagedInputFailsCleanly) {
    // The fixed seed gives the same damage in every run, so a failure can be repeated.
    std::mt19937 rng(20240611);
    // Starting from input that holds every value type gives the damage a chance to hit each branch
    // of the converters.
    const std::string binary = RichFixture();
    const std::string text = ObjectBinaryToText(binary);
    for (int i = 0; i < 4000; ++i) {
        std::string b = binary, t = text;
        // The bound is drawn again before every pass, so one to four places are changed. These
        // draws are part of the random sequence; an added or removed call to rng() changes all
        // damage after it.
        for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) {
            // The new byte can be anything, so type tags, lengths and end markers are hit as well
            // as plain text.
            b[rng() % b.size()] = static_cast<char>(rng());
            // The text gets characters with a meaning in its grammar, such as quotes, brackets and
            // signs, so that the damage upsets the structure and not just the letters of a name.
            t[rng() % t.size()] = "'#(){}<>[]=+.$-0aZ \n\x01\xC5"[rng() % 21];
        }
        // The result is of no interest. Only EReadError is caught, so another exception type
        // leaves the loop and fails the test.
        try {
            (void)ObjectBinaryToText(b);
        } catch (const EReadError&) {}
        // Runs on its own text and apart from the binary case, so an error there does not skip
        // this one.
        try {
            (void)ObjectTextToBinary(t);
        } catch (const EParserError&) {}
    }
}

// ---- the sample component tree ------------------------------------------------------

TEST(ObjectText, SampleComponentTreeSurvivesTheTextForm) {
    const std::string binary = fixtures::SampleComponentStream();
    const std::string text = ObjectBinaryToText(binary);
    // The pieces keep their line breaks and indentation, so each match also fixes the nesting
    // level: Button1 stands four blanks in because it is a child of Panel1. The price 123456c is
    // 12.3456 in ten-thousandths.
    for (const char* line : {
             "object SampleForm: TSampleControl\n  Tag = -70000\n",
             "\n  Caption = 'Pomiar d'#322'ugo'#347'ci '#8211' '#321#243'd'#378\n",
             "\n  Ratio = 3.250000000000000000\n  Scale = 1.5s\n  Price = 123456c\n  When = 45351.5208333333d\n",
             "\n  Font.Style = [soItalic]\n  Items = <\n    item\n      Caption = 'Pierwszy'\n"
             "      Value = -1.500000000000000000\n      Link = Button1\n    end\n",
             "\n  Lines.Strings = (\n    'linia 1'\n    'za'#380#243#322#263' g'#281#347'l'#261' ja'#378#324)\n",
             "\n  Data = {0001FF62696E617279}\n  object Panel1: TSampleControl\n",
             "\n    object Button1: TSampleControl\n      Tag = 7\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n--- in:\n" << text;

    // Text → binary is read by the component reader into the same tree; only
    // the date keeps no more than its 15 written digits.
    TClassRegistry registry;
    // Must come before the read: the stream holds class names only, and the registry is all that
    // the reader is given to turn them into objects.
    fixtures::RegisterSampleClasses(registry);
    TMemoryStream parsed(ObjectTextToBinary(text));
    // back owns the whole tree; form below is only a typed view of the same object and must not
    // outlive it.
    std::unique_ptr<TComponent> back(ReadComponentFromStream(parsed, registry));
    auto* form = dynamic_cast<fixtures::TSampleControl*>(back.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption, "Pomiar długości – Łódź");
    EXPECT_EQ(form->Lines.Get(1), "zażółć gęślą jaźń");
    // Exact equality is possible because the text keeps the whole number of ten-thousandths and
    // nothing is rounded.
    EXPECT_EQ(form->Price, 12.3456);
    // With five digits before the point, 15 digits leave ten decimals, so the rounding is at most
    // 5e-11, well inside the tolerance.
    EXPECT_NEAR(form->When, fixtures::BuildSampleTree()->When, 1e-9);
    TMemoryStream again;
    // Writing the tree that was read shows that no property was lost or changed on the way: its
    // text must equal the first one, the date included, since that is rounded to the same 15
    // digits.
    WriteComponentToStream(*back, again);
    EXPECT_EQ(ObjectBinaryToText(again.DataString()), text);
    // The same loop without the component reader, so a failure of only the check above points to
    // the component code.
    EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(text)), text);
}

// ---- Free Pascal oracle ------------------------------------------------------------------

// Tokens of object text compared by meaning: a string is its UTF-16 code
// units (pieces joined), a number its value; layout is ignored.
struct TextToken {
    // A Symbol is a word, dotted names included; a Char is one character of punctuation. The kind
    // decides which of the fields below is compared.
    enum Kind { Symbol, String, Number, Char } kind;
    // The spelling, which is left empty for a String. A Number keeps it without its type letter,
    // for use when it cannot be read as a value.
    std::string text;
    // Filled for a String only: its pieces joined, with escapes resolved.
    std::u16string units;
    // A long double, so that 64-bit integers and extended values are not rounded to double before
    // they are compared. NaN marks a number that could not be read.
    long double number = 0;
};

// mapUnit is applied to #n escapes only, not to quoted characters, since the escapes are where the
// two converters can disagree about the code.
std::vector<TextToken> Tokenize(std::string_view s, const std::function<char16_t(char16_t)>& mapUnit) {
    std::vector<TextToken> out;
    size_t p = 0;
    // Reading past the end gives '\0', which is no letter, digit, quote or sign. The look-ahead
    // below can thus go beyond the text without bounds checks, and its loops still stop.
    auto at = [&](size_t i) { return i < s.size() ? s[i] : '\0'; };
    // Only our text starts with the mark, and only when a name is not ASCII; as a token it would
    // shift everything after it.
    if (s.substr(0, 3) == "\xEF\xBB\xBF") p = 3;
    while (p < s.size()) {
        const char c = s[p];
        // Blanks, line breaks and other control characters only separate tokens. This is what
        // makes the comparison blind to layout.
        if (static_cast<unsigned char>(c) <= ' ') {
            ++p;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t q = p;
            while (std::isalnum(static_cast<unsigned char>(at(q))) || at(q) == '_' || at(q) == '.') ++q;
            // The dots were taken in with the letters, so Font.Style is one symbol rather than
            // three tokens.
            out.push_back({TextToken::Symbol, std::string(s.substr(p, q - p)), {}, 0});
            p = q;
        } else if (c == '\'' || c == '#') {
            TextToken t{TextToken::String, "", {}, 0};
            // Goes on for as long as pieces touch or are joined by '+'. 'Za'#380'w' adds to the
            // same units three times and gives one token of four units.
            for (;;) {
                if (at(p) == '#') {
                    ++p;
                    // Escapes are read in decimal, the form in which both converters are expected
                    // to write them.
                    unsigned v = 0;
                    while (std::isdigit(static_cast<unsigned char>(at(p)))) v = v * 10 + (s[p++] - '0');
                    t.units += mapUnit(static_cast<char16_t>(v));
                } else if (at(p) == '\'') {
                    ++p;
                    while (p < s.size()) {
                        // A doubled quote is one quote inside the string. This makes 'Don''t'
                        // equal to 'Don'#39't'. It must be tested before the single quote below,
                        // which would end the piece.
                        if (s[p] == '\'' && at(p + 1) == '\'') {
                            t.units += u'\'';
                            p += 2;
                        } else if (s[p] == '\'') {
                            ++p;
                            break;
                        } else {
                            // One unit per byte, through unsigned char so that a byte above 127 is
                            // not sign-extended into a code such as 0xFFBF.
                            t.units += static_cast<char16_t>(static_cast<unsigned char>(s[p++]));
                        }
                    }
                } else {
                    // A '+' between pieces joins them.
                    size_t q = p;
                    while (q < s.size() && static_cast<unsigned char>(s[q]) <= ' ') ++q;
                    // p has not moved, so the blanks and whatever follows the string are left for
                    // the main loop.
                    if (at(q) != '+') break;
                    ++q;
                    while (q < s.size() && static_cast<unsigned char>(s[q]) <= ' ') ++q;
                    // A '+' with no string piece behind it does not belong to the string; it stays
                    // unread and becomes a token of its own.
                    if (at(q) != '\'' && at(q) != '#') break;
                    // Jumps over the blanks and the '+' straight to the next quote or '#', so a
                    // string broken after 64 characters equals the same string on one line.
                    p = q;
                }
            }
            out.push_back(t);
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            size_t q = p + 1;
            // Letters are taken too, so that an exponent, a type letter or the word in "-INF"
            // stays with its number. A sign goes in only after E: "1E-5d" is one token, "1-2" is
            // two.
            while (std::isalnum(static_cast<unsigned char>(at(q))) || at(q) == '.' ||
                   ((at(q) == '+' || at(q) == '-') && (at(q - 1) == 'E' || at(q - 1) == 'e')))
                ++q;
            std::string num(s.substr(p, q - p));
            // The letter goes only if a digit stands before it, so "0.1s" becomes "0.1" while a
            // word that happens to end in one of these letters keeps it.
            if (num.size() > 1 && std::string_view("sScCdD").find(num.back()) != std::string_view::npos &&
                std::isdigit(static_cast<unsigned char>(num[num.size() - 2])))
                num.pop_back();  // type letter
            TextToken t{TextToken::Number, num, {}, std::numeric_limits<long double>::quiet_NaN()};
            // from_chars ignores the locale, so '.' is the decimal point wherever the test runs.
            const auto r = std::from_chars(num.data(), num.data() + num.size(), t.number);
            // A number read only in part counts as unread, otherwise a strange tail would be
            // dropped and the tokens would seem equal.
            if (r.ec != std::errc() || r.ptr != num.data() + num.size())
                t.number = std::numeric_limits<long double>::quiet_NaN();  // "-INF", "NAN": compared as text
            out.push_back(t);
            p = q;
        } else {
            out.push_back({TextToken::Char, std::string(1, c), {}, 0});
            ++p;
        }
    }
    return out;
}

// Equal by meaning; numbers within the 16 significant digits the text keeps.
::testing::AssertionResult SameTokens(
    const std::string& ours, const std::string& theirs,
    const std::function<char16_t(char16_t)>& mapTheirUnit = [](char16_t c) { return c; }) {
    // Our side is never mapped: its escapes are already UTF-16 units. Only the other side may hold
    // byte values.
    const auto a = Tokenize(ours, [](char16_t c) { return c; });
    const auto b = Tokenize(theirs, mapTheirUnit);
    // Runs to the longer list, so a token that differs is reported before a mere difference in
    // count, and extra tokens at the end do not go unnoticed.
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i >= a.size() || i >= b.size())
            return ::testing::AssertionFailure() << "token counts differ: " << a.size() << " vs " << b.size();
        const auto& x = a[i];
        const auto& y = b[i];
        // Numbers may differ by 1e-15 of their size, or by 1e-18 outright. For one third the gap
        // is about 1.5e-17 against 3.3e-16 allowed. The fixed floor is for tiny values: 5e-19
        // printed as 0.000000000000000001 is off by 5e-19, far too much by the first rule.
        bool same = x.kind == y.kind;
        if (same && x.kind == TextToken::String) same = x.units == y.units;
        else if (same && x.kind == TextToken::Number && (std::isnan(x.number) || std::isnan(y.number)))
            same = SameText(x.text, y.text);
        else if (same && x.kind == TextToken::Number)
            // 16 significant digits and at most 18 decimals
            same = x.number == y.number ||
                std::fabs(x.number - y.number) <=
                    std::max(1e-15L * std::max(std::fabs(x.number), std::fabs(y.number)), 1e-18L);
        else if (same) same = SameText(x.text, y.text);
        if (!same)
            return ::testing::AssertionFailure()
                << "token " << i << " differs: '" << x.text << "' vs '" << y.text << "'";
    }
    return ::testing::AssertionSuccess();
}

// Removes blanks at line ends only; indentation and blanks inside a line stay and are still
// compared byte for byte.
std::string StripTrailingBlanks(const std::string& s) {
    std::string out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // Every line gets a line break, so a last line that had none gains one.
        out += line + "\n";
    }
    return out;
}

// The tests gather all their inputs first and hand them to Run() in one batch, then match the
// results by index. An input that is skipped must therefore be left out of the expected list too.
class ObjectTextOracle : public test::TFpcObjTextSuite<> {
protected:
    // Runs the oracle once over all inputs ("b2t" or "t2b").
    static std::vector<test::TFpcObjText::TResult> Run(const std::string& mode,
                                                       const std::vector<std::string>& inputs) {
        // The converter object comes from the base suite and is shared by the tests.
        return fpc_->Convert(mode, inputs);
    }
};

// Free Pascal's converters differ from this format's text form in several
// places (float notation, quotes, layout of lists, binary data and long
// strings, value types it does not know). Each row names its difference; our
// text follows the format and is pinned by the layout tests above.

// How our text is held against Free Pascal's for one row.
enum class Check {
    Exact,  // byte for byte
    TrailingBlanks,  // equal once the blanks fpc leaves at line ends ("<  ", "end  ") are dropped
    Meaning,  // same tokens and values; the layout differs as the row's note says
    AnsiBytes,  // same meaning once fpc's byte escapes are read in the ANSI code page
    FpcCannot,  // fpc cannot read this stream; our text is fixed by the layout tests above
};

struct OracleRow {
    // Taken from ValueRow for most rows. The read-back test looks into it again for "single",
    // "currency" and "date".
    std::string label;
    // A complete stream with signature and root object, not just a value as in ValueRow.
    std::string binary;
    Check check;  // our binary → text against fpc's
    bool fpcParsesText;  // fpc's text → binary accepts our text
    bool fpcReadsOurBinary;  // fpc's binary → text reads what our text → binary writes
    std::string note;
};

// Each value row starts under the strictest terms and is relaxed only where its label matches a
// known difference, so a new value type is compared byte for byte until someone writes down why it
// cannot be.
std::vector<OracleRow> OracleRows() {
    std::vector<OracleRow> rows;
    for (const auto& v : ValueRows()) {
        // Exact text and both directions through fpc are the starting point; the branches below
        // change only what their note explains.
        OracleRow row{v.label, OneProp(v.value), Check::Exact, true, true, ""};
        // A substring search, so the order of the branches counts. "extended 1/3 of a double" must
        // meet "extended" before "double", and "collection with item indices" must be caught
        // before plain "collection".
        auto has = [&](const char* s) { return row.label.find(s) != std::string::npos; };
        if (has("single") || has("currency") || has("date")) {
            // fpcParsesText stays true, because fpc does accept such text;
            // FreePascalBinaryOfOurTextReadsBackToTheSameText adjusts what it expects. The other
            // direction is off because our parser stores types 15 to 17 again.
            row.check = Check::FpcCannot;
            row.fpcReadsOurBinary = false;
            row.note =
                "fpc 3.2.2's converter stops at value types 15-17 (single, currency, date); parsing, it "
                "ignores the type letter and stores extended";
        } else if (has("extended")) {
            // The digits differ too, so equality here rests on the tolerance in SameTokens().
            row.check = Check::Meaning;
            row.note =
                "fpc writes floats as ' 1.50000000000000000000E+0000'; the text form has fixed notation "
                "with 16 significant digits and 18 decimals";
            if (has("infinity")) row.fpcParsesText = row.fpcReadsOurBinary = false;  // "-INF" is no number
        } else if (has("double")) {
            // Both flags stay true: our own parser stores the text 2.5 as extended, so value type
            // 21 does not occur on the way back.
            row.check = Check::FpcCannot;
            row.note = "value type 21 is vaDouble in this stream format; fpc reads 21 as its own vaUString";
        } else if (has("item indices")) {
            row.check = Check::FpcCannot;
            row.fpcParsesText = row.fpcReadsOurBinary = false;
            row.note =
                "fpc expects no list marker after an item index and misreads the items; its parser "
                "rejects 'item [2]'";
        } else if (has("ANSI")) {
            // Concerns only this direction. Our parser stores the converted characters as UTF-8,
            // so fpc sees no ANSI bytes when it reads our binary.
            row.check = Check::AnsiBytes;
            row.note =
                "fpc escapes ANSI bytes as their byte values (#191); the text form converts them from the "
                "code page first (#380)";
        } else if (has("quote") || has("DEL") || has("list") || has("binary")) {
            row.check = Check::Meaning;
            row.note =
                "fpc doubles quotes instead of writing #39, escapes DEL, puts ')' and '}' on lines of "
                "their own and always starts binary data on a new line";
        } else if (has("collection")) {
            row.check = Check::TrailingBlanks;
            row.note = "fpc leaves two blanks after '<' and 'end'";
        } else if (has("bad byte")) {
            // Our text already holds #65533 in place of the bad byte, an ordinary escape, so both
            // other directions still work.
            row.check = Check::FpcCannot;
            row.note =
                "fpc decodes the bad UTF-8 byte into a code beyond Unicode (#8130307); the text form "
                "substitutes U+FFFD";
        } else if (row.label == "null") {
            row.check = Check::FpcCannot;
            row.fpcReadsOurBinary = false;
            row.note = "fpc's converter does not know vaNull as a property value";
        } else if (row.label == "set") {
            // The check stays Exact. fpc prints the set just as we do and only fails to parse the
            // element 7; the empty set has a label of its own and keeps both directions.
            row.fpcParsesText = false;
            row.note = "fpc's parser accepts no numbers in sets";
        }
        // Apart from the chain above because the text is still compared exactly. The string takes
        // 8 bytes in UTF-8 against 10 in UTF-16, so our parser picks UTF-8. The label is compared
        // whole, which leaves the empty wide string alone.
        if (row.label == "wide string") {
            row.fpcReadsOurBinary = false;
            row.note = "the text is stored back as UTF-8, whose four-byte sequence fpc decodes wrongly (#4322816)";
        }
        rows.push_back(row);
    }
    // These rows cover what a single property cannot: siblings, nested children, prefixes and a
    // nameless frame, with ANSI bytes in a caption.
    rows.push_back({"objects without child positions",
                    Bin()
                        .Sig()
                        .Obj("TForm", "Form1")
                        .Prop("Caption")
                        .String("Pomiar d\xB3ugo\x9C"
                                "ci")
                        .Prop("Font.Name")
                        .String("Arial")
                        .End()
                        .Obj("TPanel", "Panel1")
                        .Prop("Align")
                        .Ident("alTop")
                        .End()
                        .Obj("TLabel", "Label1")
                        .Prop("Tag")
                        .Int32(-70000)
                        .End()
                        .End()
                        .End()
                        .Prefix(1)
                        .Obj("TFrame", "")
                        .End()
                        .End()
                        .Prefix(4)
                        .Obj("TFrame", "Fr")
                        .End()
                        .End()
                        .End()
                        .b,
                    Check::AnsiBytes, true, true, "fpc escapes ANSI bytes as their byte values"});
    // The blank before '[' is layout, which the tokens drop, so the comparison by meaning still
    // checks the number 4 and its place after the class.
    rows.push_back({"child position",
                    Bin().Sig().Obj("TForm", "F").End().Prefix(2).Int8(4).Obj("TB", "B").End().End().End().b,
                    Check::Meaning, true, true, "fpc writes 'B: TB[4]' without the blank before '['"});
    // 222 characters with a CR LF in the middle, so our text has continuation lines as well as
    // escapes, and the tokenizer has to join them all into one string.
    rows.push_back({"long string", OneProp(Bin().LString(std::string(150, 'q') + "\r\n" + std::string(70, 'r'))),
                    Check::Meaning, true, true, "fpc never breaks long strings into ' +' continuation lines"});
    // Every character is an escape here, so the pieces joined across lines are #261 and not quoted
    // text.
    rows.push_back({"long wide string", OneProp(Bin().WString(std::u16string(100, u'\u0105'))), Check::Meaning, true,
                    true, "fpc never breaks long strings into ' +' continuation lines"});
    return rows;
}

// Knows only the bytes used by the ANSI fixtures above. Other bytes pass through unchanged, so new
// ANSI text with other letters needs its codes added, or the comparison will report a difference.
char16_t Cp1250(char16_t byte) {
    switch (byte) {
        case 0xBF: return 0x017C;  // ż
        case 0xB3: return 0x0142;  // ł
        case 0xA5: return 0x0104;  // Ą
        case 0xA3: return 0x0141;  // Ł
        case 0x9C: return 0x015B;  // ś
        default: return byte;  // ó (0xF3) and ASCII keep their code
    }
}

TEST_F(ObjectTextOracle, BinaryToTextAgreesWithFreePascal) {
    const auto rows = OracleRows();
    std::vector<std::string> inputs;
    for (const auto& r : rows) inputs.push_back(r.binary);
    // One call for all rows, those fpc cannot read included, so that the results keep the same
    // index as rows.
    const auto fpc = Run("b2t", inputs);
    int compared = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(r.label + (r.note.empty() ? "" : " (" + r.note + ")"));
        // Done before the row can be skipped, so our converter at least has to get through the
        // streams that fpc cannot read.
        const std::string ours = ObjectBinaryToText(r.binary);
        if (r.check == Check::FpcCannot) continue;
        // A failed row holds fpc's message instead of text. It is reported and the loop goes on,
        // so one bad row does not hide the others.
        if (!fpc[i].Ok) {
            ADD_FAILURE() << fpc[i].Output;
            continue;
        }
        ++compared;
        const std::string& theirs = fpc[i].Output;
        switch (r.check) {
            case Check::Exact: EXPECT_EQ(ours, theirs); break;
            case Check::TrailingBlanks: EXPECT_EQ(ours, StripTrailingBlanks(theirs)); break;
            case Check::Meaning: EXPECT_TRUE(SameTokens(ours, theirs)) << ours << "--- fpc:\n" << theirs; break;
            case Check::AnsiBytes:
                // The mapping is given for fpc's side only; its #191 and our #380 then meet as the
                // same letter.
                EXPECT_TRUE(SameTokens(ours, theirs, Cp1250)) << ours << "--- fpc:\n" << theirs;
                break;
            case Check::FpcCannot: break;
        }
    }
    // Guards against a test that passes by skipping. As the labels stand, 45 of the 55 rows are
    // compared, so a change that sent many of them to FpcCannot would show up here.
    EXPECT_GE(compared, 40);
}

// Our text, parsed by fpc, read back by us.
TEST_F(ObjectTextOracle, FreePascalBinaryOfOurTextReadsBackToTheSameText) {
    // Filled together, one entry for each accepted row, because the results come back by position.
    std::vector<std::string> texts, expected;
    for (const auto& r : OracleRows()) {
        if (!r.fpcParsesText) continue;
        const std::string text = ObjectBinaryToText(r.binary);
        std::string want = text;
        // fpc stores every number with a fraction or a type letter as extended.
        if (r.label.find("single") != std::string::npos || r.label.find("currency") != std::string::npos ||
            r.label.find("date") != std::string::npos) {
            // The value begins four characters on, after "P = ".
            const size_t eq = want.find("P = ") + 4;
            // The type letter is the last character of the line. It serves as the end of the
            // range, which is exclusive, so for "15000c" only "15000" is parsed.
            const size_t letter = want.find('\n', eq) - 1;
            double v = 0;
            std::from_chars(want.data() + eq, want.data() + letter, v);
            // Builds the expected text with our own converter, from the number as an extended.
            // 15000c thus comes back as the plain number 15000 and not as 1.5, because the
            // letter's meaning is gone.
            want = ObjectBinaryToText(OneProp(Bin().Ext(v)));
        }
        texts.push_back(text);
        expected.push_back(want);
    }
    const auto fpc = Run("t2b", texts);
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        if (!fpc[i].Ok) {
            ADD_FAILURE() << fpc[i].Output;
            continue;
        }
        // fpc's output is binary here, so it goes through our converter before it can be compared.
        // Exact equality is fair, since both texts come from the same writer.
        EXPECT_EQ(ObjectBinaryToText(fpc[i].Output), expected[i]);
    }
}

// Our text → binary, read by fpc.
TEST_F(ObjectTextOracle, OurBinaryFromTextIsReadByFreePascal) {
    std::vector<std::string> texts, binaries;
    std::vector<Check> checks;
    for (const auto& r : OracleRows()) {
        if (!r.fpcReadsOurBinary) continue;
        // The text is both the input for our parser and the reference for what fpc prints in the
        // end.
        texts.push_back(ObjectBinaryToText(r.binary));
        // Made from the text and not from r.binary, which may use other value types; what our
        // parser chooses is the thing under test.
        binaries.push_back(ObjectTextToBinary(texts.back()));
    }
    const auto fpc = Run("b2t", binaries);
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        if (!fpc[i].Ok) {
            ADD_FAILURE() << fpc[i].Output;
            continue;
        }
        // No code page mapping is needed, as our parser stores non-ASCII text as UTF-8 or wide
        // strings. Layout still differs, hence tokens and not text.
        EXPECT_TRUE(SameTokens(texts[i], fpc[i].Output)) << fpc[i].Output;
    }
}

// The sample tree as our component writer stores it (without the single,
// currency and date values fpc's converter cannot read).
TEST_F(ObjectTextOracle, SampleComponentTreeAgreesWithFreePascal) {
    auto root = fixtures::BuildSampleTree();
    // A property at its default value is left out of the stream, so setting the three to zero
    // removes the value types that would stop fpc.
    root->Scale = 0;
    root->Price = 0;
    root->When = 0;
    TMemoryStream s;
    WriteComponentToStream(*root, s);
    const std::string ours = ObjectBinaryToText(s.DataString());
    // Checks that the zeroing worked. If Scale were still written, the failure below would look
    // like a fault in the converters.
    ASSERT_EQ(ours.find("Scale"), std::string::npos);
    const auto fpc = Run("b2t", {s.DataString()});
    // Must hold before the comparison, since after a failure Output is a message and its tokens
    // would only confuse the report.
    ASSERT_TRUE(fpc[0].Ok) << fpc[0].Output;
    // Layout differences as in the rows above: floats, lists and binary data.
    EXPECT_TRUE(SameTokens(ours, fpc[0].Output)) << ours << "--- fpc:\n" << fpc[0].Output;
}

}  // namespace
}  // namespace qmx
