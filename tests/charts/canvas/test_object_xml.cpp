/*
 * Covers the conversion of objects in text form into indented XML, with helpers for the XML
 * declaration and a string stack. Short inputs are compared with the exact output as UTF-8 text;
 * others go through a stream, which the converter reads and then overwrites with UTF-16. One test
 * hands the saved file to an outside XML reader and searches the tree it prints.
 */
#include <gtest/gtest.h>

#include "charts/canvas/panel.h"
#include "charts/canvas/panel/object_xml_p.h"
#include "panel_oracle.h"
#include "panel_test_files.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

TEST(XmlDeclaration, HeaderAndEncodingName) {
    EXPECT_EQ(XmlHeader(""), "<?xml version=\"1.0\"?>");
    EXPECT_EQ(XmlHeader("UTF-16"), "<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
    // The language decides, not the codeset after the dot: ja_JP.UTF-8 still gives shift_jis.
    // jv_ID shares its first letter with ja and must fall through to UTF-16, as must an empty
    // name.
    EXPECT_EQ(XmlEncodingName("ja_JP.UTF-8"), "shift_jis");
    EXPECT_EQ(XmlEncodingName("ja"), "shift_jis");
    EXPECT_EQ(XmlEncodingName("en_US.UTF-8"), "UTF-16");
    EXPECT_EQ(XmlEncodingName("jv_ID"), "UTF-16");
    EXPECT_EQ(XmlEncodingName(""), "UTF-16");
}

TEST(XmlDeclaration, StringsStackPopsLastAndEmptyWhenEmpty) {
    TStringsStack s;
    EXPECT_EQ(s.Push("a"), 0);
    EXPECT_EQ(s.Push("b"), 1);
    EXPECT_EQ(s.Pop(), "b");
    EXPECT_EQ(s.Pop(), "a");
    // An empty stack answers with an empty string instead of raising, so a caller that may push
    // empty strings needs Count to tell the two apart.
    EXPECT_EQ(s.Pop(), "");
    EXPECT_EQ(s.Count(), 0);
}

TEST(ObjectTextToXml, ChartExampleNestsDottedNamesAndLists) {
    const std::string in =
        "object Chart1: TChart\n"
        "  Legend.Visible = False\n"
        "  Title.Text.Strings = (\n"
        "    'Sales')\n"
        "end\n";
    // The false argument leaves the declaration out. Values keep their source quotes, and the
    // parenthesis that closes the list is cut from the last item.
    EXPECT_EQ(ObjectTextToXmlText(in, false),
              "<TChart Name=\"Chart1\">\n"
              "  <Legend>\n"
              "    <Visible value=\"False\"/>\n"
              "  </Legend>\n"
              "  <Title>\n"
              "    <Text>\n"
              "      <Strings>\n"
              "        <String value=\"'Sales'\"/>\n"
              "      </Strings>\n"
              "    </Text>\n"
              "  </Title>\n"
              "</TChart>\n");
}

TEST(ObjectTextToXml, EdgeCasesOfTheLineRules) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    // Elements opened for a dotted prefix stay open while the next name shares it. In the
    // shared-prefix case Title.Font.Size reuses Title and Font, Title.Visible closes Font but not
    // Title, and Width closes Title. In the last case "end>" closes both the item and the
    // collection.
    const Case cases[] = {
        {"empty object, END consumed", "object A: TA\n  object B: TB\n  end\n  object C: TC\n  end\nend\n",
         "<TA Name=\"A\">\n  <TB Name=\"B\"/>\n  <TC Name=\"C\"/>\n</TA>\n"},
        {"empty collection", "object A: TA\n  Items = <>\nend\n", "<TA Name=\"A\">\n  <Items value=\"\"/>\n</TA>\n"},
        {"shared dotted prefixes",
         "object A: TA\n  Title.Font.Color = 255\n  Title.Font.Size = 10\n  Title.Visible = True\n  Width = 3\nend\n",
         "<TA Name=\"A\">\n  <Title>\n    <Font>\n      <Color value=\"255\"/>\n      <Size value=\"10\"/>\n"
         "    </Font>\n    <Visible value=\"True\"/>\n  </Title>\n  <Width value=\"3\"/>\n</TA>\n"},
        {"multi-line list items", "object A: TA\n  Colors = (\n    255\n    32768)\nend\n",
         "<TA Name=\"A\">\n  <Colors>\n    <String value=\"255\"/>\n    <String value=\"32768\"/>\n  </Colors>\n</TA>\n"},
        {"binary data", "object A: TA\n  Data = {\n    0102\n    0304}\nend\n",
         "<TA Name=\"A\">\n  <Data>\n    <String value=\"0102\"/>\n    <String value=\"0304\"/>\n  </Data>\n</TA>\n"},
        {"dots after = belong to the value", "object A: TA\n  Format = '#,##0.###'\n  Font.Name = 'a.b'\nend\n",
         "<TA Name=\"A\">\n  <Format value=\"'#,##0.###'\"/>\n  <Font>\n    <Name value=\"'a.b'\"/>\n  </Font>\n</TA>\n"},
        {"object without a name", "OBJECT TSeries\nEND\n", "<TSeries/>\n"},
        {"collection items",
         "object A: TA\n  Items = <\n    item\n      X = 1\n    end\n    item\n      Text = 'q'\n    end>\nend\n",
         "<TA Name=\"A\">\n  <Items>\n    <item>\n      <X value=\"1\"/>\n    </item>\n    <item>\n"
         "      <Text value=\"'q'\"/>\n    </item>\n  </Items>\n</TA>\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ObjectTextToXmlText(c.in, false), c.out) << c.name;
}

// Cases where the plain line rules would give broken XML.
TEST(ObjectTextToXml, OutputStaysWellFormed) {
    // The first "end>" closes the inner item and Sub, the second the outer item and Items. The
    // surplus END at the bottom must not write another closing tag, or the output would no longer
    // be well-formed.
    const std::string in =
        "object Chart1: TChart\n"
        "  Legend.Visible = False\n"  // open <Legend> ends before the child
        "  ObjectName = 'x'\n"  // a property, not an object
        "  Caption = 'say \"hi\" & <b>'\n"
        "  Long = \n"
        "    'first.part' +\n"  // continuation: dots are not names
        "    'second'\n"
        "  Items = <\n"
        "    item\n"
        "      Lines.Strings = (\n"
        "        'a'\n"
        "        'b')\n"
        "      Sub = <\n"
        "        item\n"
        "          Y = 2\n"
        "        end>\n"
        "    end>\n"
        "  object Series1: TLineSeries [1]\n"
        "    Marks.Visible = True\n"
        "    Title = 'A & B'\n"
        "  end\n"
        "end\n"
        "end\n";  // one END too many
    test::TPanelTempDir dir;
    const std::string file = dir.Path("chart.xml");
    TMemoryStream s(in);
    ObjectTextToXml(s, true);
    s.SaveToFile(file);
    const std::string tree = test::RunPanelOracle("xml", file);
    // rfind with start 0 can match at the beginning only, so this is a starts-with test. It is an
    // ASSERT because the searches below mean nothing without a tree.
    ASSERT_EQ(tree.rfind("{\"declared\": \"UTF-16\"", 0), 0u) << tree;
    // The closing brackets are part of the search: Legend ends right after Visible, so ObjectName
    // cannot have slipped inside it.
    EXPECT_NE(tree.find("[\"Legend\", {}, [[\"Visible\", {\"value\": \"False\"}, []]]]"), std::string::npos) << tree;
    EXPECT_NE(tree.find("[\"ObjectName\", {\"value\": \"'x'\"}, []]"), std::string::npos) << tree;
    EXPECT_NE(tree.find("[\"Caption\", {\"value\": \"'say \\\"hi\\\" & <b>'\"}, []]"), std::string::npos) << tree;
    EXPECT_NE(tree.find("[\"TLineSeries\", {\"Name\": \"Series1\"}, [[\"Marks\", {}, [[\"Visible\""), std::string::npos)
        << tree;
    EXPECT_NE(tree.find("[\"Title\", {\"value\": \"'A & B'\"}, []]"), std::string::npos) << tree;
    // Inside a collection item the dotted name of a list stays one element, whereas
    // Title.Text.Strings of a plain object is split into three.
    EXPECT_NE(tree.find("[\"Lines.Strings\", {}, [[\"String\", {\"value\": \"'a'\"}, []], [\"String\", "
                        "{\"value\": \"'b'\"}, []]]]"),
              std::string::npos)
        << tree;
    EXPECT_NE(tree.find("[\"Sub\", {}, [[\"item\", {}, [[\"Y\", {\"value\": \"2\"}, []]]]]]"), std::string::npos)
        << tree;
}

TEST(ObjectTextToXml, StreamIsUtf16WithMarkAndCutToTheOutput) {
    // Long input of blanks: the XML is shorter than what the stream held.
    const std::string in = "object A: TA\n" + std::string(5000, ' ') + "\n  Name = '\xC5\xBC'\nend\n";
    TMemoryStream s(in);
    ObjectTextToXml(s, false);
    const std::string xml = "<TA Name=\"A\">\n  <Name value=\"'\xC5\xBC'\"/>\n</TA>\n";
    const std::string bytes = s.DataString();
    // The 42 units make 86 bytes with the mark, against more than 5000 bytes of input, so a stream
    // that was not cut would fail here. U+017C counts as one unit though it takes two bytes in
    // UTF-8.
    ASSERT_EQ(bytes.size(), 2 + 2 * Utf8ToUtf16(xml).size());
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(Utf16LEBytesToUtf8(bytes.substr(2)), xml);

    // Read from the stream's position; written from 0.
    TMemoryStream t("junk" + in);
    t.SetPosition(4);
    ObjectTextToXml(t, true);
    // Comparing everything after the mark also shows that the four bytes of junk were overwritten,
    // not kept in front.
    EXPECT_EQ(Utf16LEBytesToUtf8(t.DataString().substr(2)), XmlHeader("UTF-16") + "\n" + xml);
}

}  // namespace
}  // namespace qmx
