// The series data exporters: the worked examples byte for byte, and every
// saved format read back by an independent reader (Python's csv, codecs,
// xml.etree and html.parser, xmllint, xlrd).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "charts/editor/export/series_data_export_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// Runs the reader script on the given arguments and returns what it printed. The single quotes let
// blanks, tabs and '|' pass through the shell as delimiters, so an argument must not hold a single
// quote itself. A failing script is reported here, and the caller still gets its output.
std::string Reader(const std::vector<std::string>& args) {
    std::string cmd = std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/export_readers.py'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    const test::TCommandResult r = test::RunCommand(cmd + " 2>&1");
    EXPECT_EQ(r.ExitCode, 0) << cmd << "\n" << r.Out;
    return r.Out;
}

// Little-endian record bytes written out from the record layout.
std::string U16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// The length of 15 covers row, column, three zero bytes and the 8 bytes of the value. With the 4
// bytes of type and length a number takes 19 bytes in the file, which the size check of the large
// sheets relies on.
std::string NumberRecord(unsigned row, unsigned col, double v) {
    std::string r = U16(3) + U16(15) + U16(row) + U16(col) + std::string(3, '\0');
    char b[8];
    // Copies the double in the machine's own byte order, which matches the record on a
    // little-endian machine.
    std::memcpy(b, &v, 8);
    return r + std::string(b, 8);
}
// A number record without its value: 2 + 2 + 3 = 7 bytes of data.
std::string BlankRecord(unsigned row, unsigned col) {
    return U16(1) + U16(7) + U16(row) + U16(col) + std::string(3, '\0');
}
// The text must already be in the code page. Its length is stored in one byte, so 255 is the most
// it can hold, and the 8 is row, column, three zero bytes and that length byte.
std::string LabelRecord(unsigned row, unsigned col, const std::string& ansi) {
    return U16(4) + U16(8 + static_cast<unsigned>(ansi.size())) + U16(row) + U16(col) + std::string(3, '\0') +
        static_cast<char>(ansi.size()) + ansi;
}
// Separates the fields in the reader's output. The test data holds tabs, commas and semicolons, so
// none of those could mark a field without doubt.
const std::string US = "\x1f";

// The length is passed because the bytes include zeros, at which a plain C string would end.
const std::string kBof("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12);
const std::string kEof("\x0A\x00\x00\x00", 4);
// Both counts are one more than the last index, and a header counts as a row: three points under a
// header give 4 rows.
std::string Dimensions(unsigned rows, unsigned cols) {
    return U16(0x200) + U16(10) + U16(0) + U16(rows) + U16(0) + U16(cols) + U16(0);
}

struct SeriesDataTest : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    SeriesDataTest() {
        // The process id and the test's name keep tests that run in parallel out of each other's
        // files.
        dir = fs::temp_directory_path() /
            ("qmx_sdata_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that was killed may have left a folder of the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        form = new TForm(&app);
        chart = new TChart(form);
    }
    ~SeriesDataTest() override { fs::remove_all(dir); }
    template <class S = TLineSeries>
    S& Add(const std::string& title) {
        // The form owns the series, so the returned reference holds until the series is freed
        // through the chart or the form.
        auto* s = new S(form);
        s->SetTitle(title);
        chart->AttachSeries(*s);
        return *s;
    }
    // Y = 1, 2.5, 3 at the given X.
    TLineSeries& Example(std::vector<double> x = {0, 1, 2}) {
        TLineSeries& s = Add("Series1");
        const double y[] = {1, 2.5, 3};
        // Reads three values without a check, so a caller's list must hold at least three.
        for (size_t i = 0; i < 3; ++i) s.AddPointXY(x[i], y[i]);
        return s;
    }
    template <class E>
    std::unique_ptr<E> Make(TChartSeries* series) {
        // A null series means that the whole chart is exported.
        auto e = std::make_unique<E>(chart, series);
        // Numbers are then written with a decimal point whatever the locale of the machine; the
        // expected texts depend on it.
        e->FormatSettings = TFormatSettings::Invariant();
        return e;
    }
    std::string Save(TSeriesData& e, const std::string& name) {
        const std::string path = (dir / name).string();
        // Tests that save in a loop may reuse a name, so they read the file back before the next
        // save.
        e.SaveToFile(path);
        return path;
    }

    fs::path dir;
    TApplication app;
    TForm* form;
    TChart* chart;
};

// ---- the worked examples ----------------------------------------------------------------------
TEST_F(SeriesDataTest, TextOfTheWorkedExampleWithAndWithoutItsOwnX) {
    struct Case {
        std::vector<double> x;
        std::string text;
    } cases[] = {
        {{0, 1, 2}, "Index\tSeries1\r\n0\t1\r\n1\t2.5\r\n2\t3\r\n\r\n"},
        {{0, 10, 20}, "Index\tX\tSeries1\r\n0\t0\t1\r\n1\t10\t2.5\r\n2\t20\t3\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // Drops the series of the previous case, which would otherwise add a column to the export
        // of the whole chart.
        chart->FreeSeriesOfClass(nullptr);
        TLineSeries& s = Example(c.x);
        // The chart has a single series, so exporting it alone or exporting the whole chart must
        // give the same text. X values of 0, 1, 2 equal the point indexes and get no column; 0,
        // 10, 20 do.
        for (TChartSeries* which : {static_cast<TChartSeries*>(&s), static_cast<TChartSeries*>(nullptr)}) {
            auto e = Make<TSeriesDataText>(which);
            e->IncludeHeader = true;
            e->IncludeIndex = true;
            EXPECT_EQ(e->AsText(), c.text) << c.x[1] << (which ? " one series" : " all series");
        }
    }
}

TEST_F(SeriesDataTest, SpreadsheetOfTheWorkedExampleRecordByRecord) {
    TLineSeries& s = Example();
    auto e = Make<TSeriesDataXLS>(&s);
    e->IncludeHeader = true;
    // The dimensions and the header label are spelled out as bytes here instead of coming from the
    // helpers, so a mistake in a helper would show. There are 4 rows, one of them the header, and
    // 1 column.
    const std::string expected = kBof + std::string("\x00\x02\x0A\x00\x00\x00\x04\x00\x00\x00\x01\x00\x00\x00", 14) +
        std::string("\x04\x00\x09\x00\x00\x00\x00\x00\x00\x00\x00\x01\x59", 13) + NumberRecord(1, 0, 1) +
        NumberRecord(2, 0, 2.5) + NumberRecord(3, 0, 3) + kEof;
    EXPECT_EQ(e->Records(), expected);
    // xlrd reads it (as the oldest record format) with the same cells.
    EXPECT_EQ(Reader({"xls", Save(*e, "example.xls")}), "biff 20\n1:Y\n2:1.0\n2:2.5\n2:3.0");
    // Its text is one empty line a point.
    EXPECT_EQ(e->AsText(), "\r\n\r\n\r\n");
}

// ---- several series ---------------------------------------------------------------------------
// Rows run to the longest series; the shorter one leaves its fields empty.
TEST_F(SeriesDataTest, SeriesOfDifferentLengthsLeaveEmptyFields) {
    TLineSeries& a = Add("A");
    a.AddY(1);
    a.AddY(2);
    a.AddY(3);
    TLineSeries& b = Add("B");
    b.AddY(7);
    auto text = Make<TSeriesDataText>(nullptr);
    text->IncludeHeader = true;
    // The delimiter stays even when the field after it is empty, so the rows keep the same number
    // of columns.
    EXPECT_EQ(text->AsText(), "A\tB\r\n1\t7\r\n2\t\r\n3\t\r\n\r\n");

    auto html = Make<TSeriesDataHTML>(nullptr);
    html->IncludeHeader = true;
    EXPECT_EQ(html->AsText(),
              "<table border=\"1\">\r\n<tr><td>A</td><td>B</td></tr>\r\n"
              "<tr><td>1</td><td>7</td></tr>\r\n<tr><td>2</td><td></td></tr>\r\n<tr><td>3</td><td></td></tr>\r\n"
              "\r\n</table>");

    auto xls = Make<TSeriesDataXLS>(nullptr);
    // The missing cells are written as blank records, which fills the 3 by 2 grid completely.
    // There is no header row here, because the exporter leaves it out unless asked.
    EXPECT_EQ(xls->Records(),
              kBof + Dimensions(3, 2) + NumberRecord(0, 0, 1) + NumberRecord(0, 1, 7) + NumberRecord(1, 0, 2) +
                  BlankRecord(1, 1) + NumberRecord(2, 0, 3) + BlankRecord(2, 1) + kEof);
}

// Exporting every series, a later series' own X values, colours and labels
// are exported although the first series has none.
TEST_F(SeriesDataTest, EverySeriesAddsTheColumnsItNeeds) {
    TLineSeries& a = Add("A");
    // Points added without an X get 0 and 1, equal to their indexes, so this series alone would
    // need no X column.
    a.AddY(1);
    a.AddY(2);
    TLineSeries& b = Add("B");
    b.AddPointXY(5, 50, "p");
    b.AddPointXY(7, 70, "q", clRed);
    auto text = Make<TSeriesDataText>(nullptr);
    text->IncludeHeader = true;
    text->IncludeColors = true;
    // Text and Colors appear once for the whole chart, while X is repeated before each series.
    // Series A has to show its X of 0 and 1 because B needs the column. The labels come from B,
    // the expected colours from A.
    EXPECT_EQ(text->AsText(),
              "Text\tColors\tX\tA\tX\tB\r\n"
              "p\t" +
                  ColorToHtmlHex(a.PointColor(0)) +
                  "\t0\t1\t5\t50\r\n"
                  "q\t" +
                  ColorToHtmlHex(a.PointColor(1)) + "\t1\t2\t7\t70\r\n\r\n");

    auto xml = Make<TSeriesDataXML>(nullptr);
    xml->IncludeHeader = false;
    // The same widening in XML: the points of A carry an empty text and an X because those of B
    // have them.
    EXPECT_EQ(Reader({"xml", Save(*xml, "both.xml")}),
              "S" + US + "A" + US + "TLineSeries\nP" + US + "text=" + US + "X=0" + US + "Y=1\nP" + US + "text=" + US +
                  "X=1" + US + "Y=2\n" + "S" + US + "B" + US + "TLineSeries\nP" + US + "text=p" + US + "X=5" + US +
                  "Y=50\nP" + US + "text=q" + US + "X=7" + US + "Y=70");

    // One series alone keeps its own flags.
    auto one = Make<TSeriesDataText>(&a);
    EXPECT_EQ(one->AsText(), "1\r\n2\r\n\r\n");
}

// A chart whose series have no points exports no label, colour or X column.
TEST_F(SeriesDataTest, SeriesWithoutPointsGiveNoExtraColumns) {
    Add("A");
    Add("B");
    auto text = Make<TSeriesDataText>(nullptr);
    text->IncludeHeader = true;
    text->IncludeColors = true;
    // What remains is the header line and the empty line that ends the text.
    EXPECT_EQ(text->AsText(), "A\tB\r\n\r\n");
    // Colours were asked for, but without a point there is nothing to take them from, so no flag
    // is set.
    EXPECT_EQ(text->Flags(), 0);
    auto xls = Make<TSeriesDataXLS>(nullptr);
    xls->IncludeHeader = true;
    xls->IncludeColors = true;
    // The sheet has the header as its single row, and its labels read Y for both series, not their
    // titles.
    EXPECT_EQ(xls->Records(), kBof + Dimensions(1, 2) + LabelRecord(0, 0, "Y") + LabelRecord(0, 1, "Y") + kEof);
}

// ---- null points --------------------------------------------------------------------------------
TEST_F(SeriesDataTest, ANullPointKeepsItsValueInTextAndHtmlOnly) {
    TLineSeries& s = Add("S");
    s.AddY(4);
    // X = 1 is also the index of the point, so no X column gets in the way of the comparison.
    s.AddNullPointXY(1, 9);
    EXPECT_EQ(Make<TSeriesDataText>(&s)->AsText(), "4\r\n9\r\n\r\n");
    EXPECT_EQ(Make<TSeriesDataHTML>(&s)->AsText(),
              "<table border=\"1\">\r\n<tr><td>4</td></tr>\r\n<tr><td>9</td></tr>\r\n\r\n</table>");
    auto xml = Make<TSeriesDataXML>(&s);
    xml->IncludeHeader = false;
    const std::string x = xml->AsText();
    // The two blanks before Y are part of the expected output. The null point below keeps its
    // element but loses the attribute, so the number of points in the file stays right.
    EXPECT_NE(x.find("<point  Y=\"4\"/>\r\n"), std::string::npos) << x;
    EXPECT_NE(x.find("<point />\r\n"), std::string::npos) << x;
    // The null point becomes a blank cell; its 9 does not reach the sheet.
    EXPECT_EQ(Make<TSeriesDataXLS>(&s)->Records(),
              kBof + Dimensions(2, 1) + NumberRecord(0, 0, 4) + BlankRecord(1, 0) + kEof);
}

// ---- delimited text read by Python ------------------------------------------------------------
TEST_F(SeriesDataTest, PythonCsvReadsEveryDelimiterWithQuotes) {
    TLineSeries& s = Add("Pos");
    s.AddPointXY(0, 1.5, "a b");
    // This label contains the comma and the semicolon, and the one above a blank, so with those
    // delimiters a row splits correctly only if the quotes are written.
    s.AddPointXY(1, -2, "c,d;e");
    for (char16_t d : {u' ', u'\t', u',', u';', u'|'}) {
        auto e = Make<TSeriesDataText>(&s);
        e->IncludeHeader = true;
        e->IncludeIndex = true;
        e->TextDelimiter = d;
        e->TextQuotes = "\"";
        e->OutputEncoding = TExportEncoding::Utf8;
        const std::string path = Save(*e, "d.txt");
        // The file starts with a byte order mark, which the utf-8-sig codec strips. Left in place
        // it would stick to the first field name.
        EXPECT_EQ(Reader({"csv", path, "utf-8-sig", std::string(1, static_cast<char>(d)), "\""}),
                  "Index" + US + "Text" + US + "Pos\n0" + US + "a b" + US + "1.5\n1" + US + "c,d;e" + US + "-2\n")
            << static_cast<int>(d);
    }
}

TEST_F(SeriesDataTest, EachEncodingDecodesWithPythonsCodecs) {
    // The plus sign is here for UTF-7, where it opens an encoded run and has to be escaped itself.
    // The Polish letters all exist in code page 1250, so the default encoding can hold them.
    TLineSeries& s = Add("Łódź +1");
    s.AddPointXY(0, 1, "żółw");
    s.AddPointXY(1, 2, "A+B-C");
    struct Case {
        TExportEncoding encoding;
        const char* codec;
        bool allCharacters;  // the encoding holds every character
    } cases[] = {
        {TExportEncoding::Default, "cp1250", true}, {TExportEncoding::Ascii, "ascii", false},
        {TExportEncoding::Utf16LE, "utf-16", true}, {TExportEncoding::Utf16BE, "utf-16", true},
        {TExportEncoding::Utf7, "utf-7", true},     {TExportEncoding::Utf8, "utf-8-sig", true},
    };
    for (const Case& c : cases) {
        auto e = Make<TSeriesDataText>(&s);
        e->IncludeHeader = true;
        e->OutputEncoding = c.encoding;
        const std::string text = e->AsText();
        // The ASCII file is decoded too, which fails on a byte above 127, but its text is not
        // compared since letters were lost. The utf-16 codec takes the byte order from the mark at
        // the start, so both orders go through one codec name.
        const std::string decoded = Reader({"decode", Save(*e, "e.txt"), c.codec});
        if (c.allCharacters) EXPECT_EQ(decoded, text) << c.codec;
    }
    // ASCII: every other character is '?', one each.
    auto ascii = Make<TSeriesDataText>(&s);
    ascii->OutputEncoding = TExportEncoding::Ascii;
    TMemoryStream m;
    ascii->SaveToStream(m);
    // The three letters before the w take 6 bytes in UTF-8 but give 3 question marks, so the
    // replacement counts characters and not bytes.
    EXPECT_EQ(m.DataString(), "???w\t1\r\nA+B-C\t2\r\n\r\n");
}

// ---- XML: escaped, and declared as written ---------------------------------------------------
TEST_F(SeriesDataTest, XmlIsWellFormedAndGivesBackItsTextsInEveryEncoding) {
    TLineSeries& s = Add("A&B <\"ł\">");
    s.AddPointXY(0, 1, "&<>\"ł");
    s.AddPointXY(1, 2, "x&y");
    const TExportEncoding outputs[] = {TExportEncoding::Default, TExportEncoding::Ascii, TExportEncoding::Utf16LE,
                                       TExportEncoding::Utf16BE, TExportEncoding::Utf7,  TExportEncoding::Utf8};
    const char* names[] = {"windows-1252", "ISO-8859-1", "UTF-8", "UTF-16", "windows-1250", ""};
    int n = 0;
    // Runs 6 output encodings with 6 declared names, for one series and for the whole chart: 72
    // files.
    for (TExportEncoding out : outputs) {
        for (const char* name : names) {
            for (TChartSeries* which : {static_cast<TChartSeries*>(&s), static_cast<TChartSeries*>(nullptr)}) {
                auto e = Make<TSeriesDataXML>(which);
                e->Encoding = name;
                e->OutputEncoding = out;
                // The counter gives each file its own name, so no combination overwrites another.
                const std::string path = Save(*e, "x" + std::to_string(n++) + ".xml");
                const std::string where = std::string(name) + " / " + std::to_string(static_cast<int>(out));
                const test::TCommandResult lint = test::RunCommand("xmllint --noout '" + path + "' 2>&1");
                EXPECT_EQ(lint.ExitCode, 0) << where << "\n" << lint.Out;
                // Only the comparison of the texts is left out for UTF-7; xmllint has already
                // checked the file.
                if (out == TExportEncoding::Utf7) continue;  // expat reads no UTF-7
                // The expected texts do not depend on the encoding. A character that the bytes
                // cannot hold must come back through a character reference.
                EXPECT_EQ(Reader({"xml", path}),
                          "S" + US + "A&B <\"ł\">" + US + "TLineSeries\nP" + US + "text=&<>\"ł" + US + "Y=1\nP" + US +
                              "text=x&y" + US + "Y=2")
                    << where;
            }
        }
    }
}

TEST_F(SeriesDataTest, XmlDeclarationNamesTheBytesEncoding) {
    TLineSeries& s = Add("ł");
    s.AddY(1);
    // With the default output the declared name picks the bytes: windows-1252 lacks the letter and
    // writes &#322;, its Unicode number, while windows-1250 has it as the byte B3. An explicit
    // output encoding wins over the name, so UTF-8 output is declared as UTF-8 even when
    // windows-1252 was asked for.
    struct Case {
        TExportEncoding out;
        const char* name;
        std::string head;  // the first bytes of the file
    } cases[] = {
        {TExportEncoding::Default, "windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
         "<series title=\"&#322;\""},
        {TExportEncoding::Default, "windows-1250",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
         "<series title=\"\xB3\""},
        {TExportEncoding::Default, "UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<series title=\"ł\""},
        {TExportEncoding::Default, "UTF-16", "\xFF\xFE<\0?\0x\0m\0l\0"},
        {TExportEncoding::Utf8, "windows-1252", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        {TExportEncoding::Ascii, "UTF-16", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\r\n<series title=\"&#322;\""},
    };
    for (const Case& c : cases) {
        auto e = Make<TSeriesDataXML>(&s);
        e->Encoding = c.name;
        e->OutputEncoding = c.out;
        TMemoryStream m;
        e->SaveToStream(m);
        // Compares the start of the file up to the length of the expected head, so the cases need
        // not spell out the rest.
        EXPECT_EQ(m.DataString().substr(0, c.head.size()), c.head) << c.name;
    }
    // The text form names the chosen encoding.
    auto e = Make<TSeriesDataXML>(&s);
    e->Encoding = "UTF-16";
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // test for a prefix.
    EXPECT_EQ(e->AsText().rfind("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<series ", 0), 0u);
}

// ---- HTML --------------------------------------------------------------------------------------
TEST_F(SeriesDataTest, HtmlShowsMarkupInTextsAsCellText) {
    TLineSeries& s = Add("<b>Pos</b>");
    s.AddPointXY(0, 1, "<script>alert('x')</script>");
    s.AddPointXY(1, 2, "a & b");
    auto e = Make<TSeriesDataHTML>(&s);
    e->IncludeHeader = true;
    // The reader lists the tags it met and then the text of the cells. No b or script tag is in
    // the list, so the markup in the title and the label arrived as plain text.
    EXPECT_EQ(Reader({"html", Save(*e, "t.htm")}),
              "table tr td td tr td td tr td td\nC" + US + "Text\nC" + US + "<b>Pos</b>\nC" + US +
                  "<script>alert('x')</script>\nC" + US + "1\nC" + US + "a & b\nC" + US + "2");
}

// ---- spreadsheet -------------------------------------------------------------------------------
// A value format that shows no plain number (thousands separators) stores
// the value itself; one that does stores the number shown.
TEST_F(SeriesDataTest, SpreadsheetNumbersUnderAValueFormat) {
    TLineSeries& s = Add("S");
    s.AddY(1234.5678);
    s.AddY(12.34567);
    auto e = Make<TSeriesDataXLS>(&s);
    // 1234.5678 is shown as 1,234.568, which is no plain number because of the comma, so the full
    // value is stored. 12.34567 is shown as 12.346, and that rounded number is stored.
    e->ValueFormat = "#,##0.###";
    EXPECT_EQ(e->Records(),
              kBof + Dimensions(2, 1) + NumberRecord(0, 0, 1234.5678) + NumberRecord(1, 0, 12.346) + kEof);
    e->UseSeriesFormat = true;  // the series' own format is the same default
    EXPECT_EQ(Reader({"xls", Save(*e, "f.xls")}), "biff 20\n2:1234.5678\n2:12.346");
}

TEST_F(SeriesDataTest, SpreadsheetLabelsInTheCodePageCutTo255Bytes) {
    TLineSeries& s = Add("Łuk");
    std::string longLabel;
    for (int i = 0; i < 150; ++i) longLabel += "ż";  // 300 bytes of UTF-8, 150 in CP1250
    // The label now has 300 characters, 300 bytes in the code page and 450 in UTF-8, so a cut made
    // on the wrong encoding gives a different result.
    longLabel += std::string(150, 'a');  // 300 bytes in CP1250
    s.AddPointXY(0, 1, longLabel);
    s.AddPointXY(1, 2, "Źdźbło");
    auto e = Make<TSeriesDataXLS>(&s);
    e->IncludeHeader = true;
    // 150 + 105 = 255 bytes, the cut being made after the conversion to the code page.
    const std::string cut = std::string(150, '\xBF') + std::string(105, 'a');
    // The literal of the last label is split into pieces because a hex escape takes in all hex
    // digits that follow it, and both d and b are hex digits.
    EXPECT_EQ(e->Records(),
              kBof + Dimensions(3, 2) + LabelRecord(0, 0, "Text") + LabelRecord(0, 1, "Y") + LabelRecord(1, 0, cut) +
                  NumberRecord(1, 1, 1) +
                  LabelRecord(2, 0,
                              "\x8F"
                              "d\x9F"
                              "b\xB3o") +
                  NumberRecord(2, 1, 2) + kEof);
    // The reader returns UTF-8, so the same 255 characters are built again with two bytes for each
    // of the first 150.
    std::string cutUtf8;
    for (int i = 0; i < 150; ++i) cutUtf8 += "ż";
    EXPECT_EQ(
        Reader({"xls", Save(*e, "l.xls")}),
        "biff 20\n1:Text" + US + "1:Y\n1:" + cutUtf8 + std::string(105, 'a') + US + "2:1.0\n1:Źdźbło" + US + "2:2.0");
}

// Rows and columns beyond the format's 16-bit fields and 256 columns are
// refused before a file is made.
TEST_F(SeriesDataTest, SpreadsheetTooLargeIsRefusedWithoutAFile) {
    // The header counts towards the limit of 65535 rows: 65534 points with a header just fit,
    // 65535 with a header make 65536 and are refused.
    struct Case {
        int points;
        bool header;
        bool refused;
    } cases[] = {{65535, false, false}, {65534, true, false}, {65535, true, true}, {70000, false, true}};
    for (const Case& c : cases) {
        chart->FreeSeriesOfClass(nullptr);
        TLineSeries& s = Add("S");
        // Adds the points as one batch. The call has to be paired with EndPointUpdate before the
        // export.
        s.BeginPointUpdate();
        for (int i = 0; i < c.points; ++i) s.AddY(i);
        s.EndPointUpdate();
        auto e = Make<TSeriesDataXLS>(&s);
        e->IncludeHeader = c.header;
        const std::string path = (dir / "big.xls").string();
        // The cases share one file name. A file left by an accepted case would make the check for
        // a refused one fail.
        fs::remove(path);
        if (c.refused) {
            EXPECT_THROW(e->SaveToFile(path), ChartException) << c.points;
            EXPECT_FALSE(fs::exists(path)) << c.points;
        } else {
            e->SaveToFile(path);
            // Adds up the records: 12 bytes at the start, 14 for the dimensions, 19 a point, 4 at
            // the end and 13 for the header label Y. For 65535 points without a header that is
            // 1245195 bytes.
            EXPECT_EQ(fs::file_size(path),
                      12u + 14 + 19u * static_cast<unsigned>(c.points) + 4 + (c.header ? 13u : 0u));
        }
    }
    // 257 columns.
    chart->FreeSeriesOfClass(nullptr);
    // Each series adds one column, its single point having X = 0 like its index, so 257 series are
    // one more than the sheet can take.
    for (int i = 0; i < 257; ++i) Add("S" + std::to_string(i)).AddY(i);
    auto all = Make<TSeriesDataXLS>(nullptr);
    // Written as a try block because the message is checked as well: it has to name the number of
    // columns.
    try {
        all->Records();
        ADD_FAILURE() << "257 columns written";
    } catch (const ChartException& ex) {
        EXPECT_NE(std::string(ex.what()).find("257"), std::string::npos) << ex.what();
    }
}

// A series with a further value list (bubble radius) gives it its own
// column, named by its list, in every format.
TEST_F(SeriesDataTest, FurtherValueListsHaveTheirColumns) {
    auto& b = Add<TBubbleSeries>("Bubbles");
    // X = 1 differs from the point's index of 0, so the X column appears beside Y and the radius.
    b.AddBubble(1, 2, 3);
    auto text = Make<TSeriesDataText>(&b);
    text->IncludeHeader = true;
    // With a further value list the Y column is headed by the name of its list, Y, and the title
    // Bubbles is not used.
    EXPECT_EQ(text->AsText(), "X\tY\tRadius\r\n1\t2\t3\r\n\r\n");
    auto xls = Make<TSeriesDataXLS>(&b);
    xls->IncludeHeader = true;
    // The radius is an ordinary number cell in the third column, after X and Y.
    EXPECT_EQ(xls->Records(),
              kBof + Dimensions(2, 3) + LabelRecord(0, 0, "X") + LabelRecord(0, 1, "Y") + LabelRecord(0, 2, "Radius") +
                  NumberRecord(1, 0, 1) + NumberRecord(1, 1, 2) + NumberRecord(1, 2, 3) + kEof);
}

}  // namespace
}  // namespace qmx
