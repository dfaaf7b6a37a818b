// The protocol's columns without its window (results lines, velocity value,
// straightness word groups, notes, title keys) and the chart page's
// rotation, the last two also against protocol_oracle.py on random texts
// and random pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/graphics/bitmap.h"
#include "reports/forms/report_bitmaps.h"
#include "reports/forms/report_protocol.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

namespace fs = std::filesystem;

// Each line reads as name, bar, forward value, bar. The value runs up to the second bar, so
// "A|1.5|2|" gives 1.5 and drops the 2, and "Backlash|4.1" without that bar gives "--". A
// bracketed unit on a heading is remembered for the lines below it, and the heading's own value
// stays empty.
TEST(ProtocolResults, FiveRulesOfTheResultsLines) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Lines;
        TProtocolColumns Expected;
    };
    // The blank between value and unit is put in even when there is no unit. "Deviation" has no
    // bar and so clears the unit, and "E|5.0|" then comes out as "5.0 " with a trailing blank. The
    // comparison is exact, so that blank counts.
    const std::vector<TCase> cases = {
        {"a heading without a bar has no value", {"Results forward"}, {{"Results forward"}, {""}}},
        {"a missing second bar shows --", {"Backlash|4.1"}, {{"Backlash"}, {"--"}}},
        {"the header's unit follows the values",
         {"Forward:|[\u00b5m]|[\u00b5m]", "Repeatability|3.2|"},
         {{"Forward:", "Repeatability"}, {"", "3.2 \u00b5m"}}},
        {"a heading ends the unit",
         {"Forward:|[\u00b5m]|[\u00b5m]", "Deviation", "E|5.0|"},
         {{"Forward:", "Deviation", "E"}, {"", "", "5.0 "}}},
        {"a unit without its closing bracket runs to the end",
         {"Angle:|[asec", "A|1.5|2|"},
         {{"Angle:", "A"}, {"", "1.5 asec"}}},
        {"nothing", {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ProtocolResultsColumns(c.Lines), c.Expected);
    }
}

// Widths of one pixel a character: the lines are counted by hand.
TEST(ProtocolResults, ANameWithoutValueWiderThanTheColumnIsBrokenByWords) {
    const TRpTextWidth width = [](const std::string& t) { return static_cast<int>(t.size()); };
    struct TCase {
        const char* Name;
        TProtocolColumns In;
        TProtocolColumns Expected;
    };
    // The limit is 15 characters. "Evaluated as a" has 14, and " linear" would make it 21, so the
    // line breaks there. Each extra line brings an empty value with it, which keeps both columns
    // the same length and "2.0 um" beside "Forward". "Reversal error:" is exactly 15 long, so the
    // limit itself still fits.
    const std::vector<TCase> cases = {
        {"a note over three lines, each without a value",
         {{"Evaluated as a linear run, as measured.", "Forward"}, {"", "2.0 um"}},
         {{"Evaluated as a", "linear run, as", "measured.", "Forward"}, {"", "", "", "2.0 um"}}},
        {"a name with a value stays as it is, however long",
         {{"Bidirectional repeatability R"}, {"3.1 um"}},
         {{"Bidirectional repeatability R"}, {"3.1 um"}}},
        {"a heading that fits stays", {{"Accuracy:"}, {""}}, {{"Accuracy:"}, {""}}},
        {"exactly the width stays", {{"Reversal error:"}, {""}}, {{"Reversal error:"}, {""}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ProtocolColumnsWithin(c.In, 15, width), c.Expected);
    }
}

// A velocity text loses its label up to the colon and the blank after it, and a text without a
// label comes back whole. In the word groups the word with the colon is the name, while number and
// unit stay together as one value. The double blanks between groups appear in neither column.
TEST(ProtocolTexts, VelocityWordGroupsNotesAndTitles) {
    EXPECT_EQ(ProtocolVelocityValue("Mean velocity: 250.125 mm/min"), "250.125 mm/min");
    EXPECT_EQ(ProtocolVelocityValue("12.5"), "12.5");
    TProtocolColumns span;
    AppendProtocolWordGroups("Min: -1.2 \u00b5m  Max: 3.4 \u00b5m  Ds: 4.6 \u00b5m", span);
    EXPECT_EQ(span.Names, (std::vector<std::string>{"Min:", "Max:", "Ds:"}));
    EXPECT_EQ(span.Values, (std::vector<std::string>{"-1.2 \u00b5m", "3.4 \u00b5m", "4.6 \u00b5m"}));
    TProtocolColumns ds;
    AppendProtocolWordGroups("Ds: 0.8 asec", ds);
    EXPECT_EQ(ds, (TProtocolColumns{{"Ds:"}, {"0.8 asec"}}));

    // The flatness family's texts: name with its colon, value after the blank.
    EXPECT_EQ(ProtocolNamedValues({"Flatness: 3.2 \u00b5m", "Squareness: 0\u00b0 0' 12\"", "Axis 1 - Slope angle: ---",
                                   "Heading", "Empty:"}),
              (TProtocolColumns{{"Flatness:", "Squareness:", "Axis 1 - Slope angle:", "Heading", "Empty:"},
                                {"3.2 \u00b5m", "0\u00b0 0' 12\"", "---", "", ""}}));

    // Empty notes are dropped without leaving a gap, and a single " " closes the list. Five empty
    // notes therefore still give one entry, not an empty list.
    EXPECT_EQ(ProtocolNotes({"First", "", "Third", "", ""}), (std::vector<std::string>{"First", "Third", " "}));
    EXPECT_EQ(ProtocolNotes({"", "", "", "", ""}), (std::vector<std::string>{" "}));

    struct TTitle {
        int Page;
        bool Rotary;
        int Flatness;
        // An empty key and no key are different answers: page 8 expects "" and page 5 expects
        // nullopt, so the two must not be merged.
        std::optional<std::string> Key;
    };
    // On page 10 the third argument picks the key: 0, 1 and 2 each have their own, and 3 has none.
    // The other rows pass 3 and still get the answer of their page.
    for (const TTitle& t : std::vector<TTitle>{{2, false, 3, "PomLin"},
                                               {3, false, 3, "PomPoz"},
                                               {4, true, 3, "PomPozAng"},
                                               {6, false, 3, "PomPre"},
                                               {7, false, 3, "PomPro"},
                                               {8, false, 3, ""},
                                               {10, false, 0, "PomPla"},
                                               {10, false, 1, "PomPar"},
                                               {10, false, 2, "PomSqar"},
                                               {10, false, 3, std::nullopt},
                                               {11, false, 3, "PomWib"},
                                               {14, false, 3, "PomMPS"},
                                               {15, false, 3, "PomDynamic"},
                                               {5, false, 3, std::nullopt}}) {
        SCOPED_TRACE(t.Page);
        EXPECT_EQ(ReportTitleKey(t.Page, t.Rotary, t.Flatness), t.Key);
    }
    // Page 11 measuring circularity reports under its own title.
    EXPECT_EQ(ReportTitleKey(11, false, 3, true), "PomKolowosc");
}

// Escapes just the quote and the backslash. Bytes of UTF-8 characters such as the micro sign pass
// through as they are, but a control character such as a line break would make the JSON invalid,
// so texts given to it must not hold one.
std::string Json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char ch : s) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += static_cast<char>(ch);
    }
    return out + "\"";
}
// The comma goes before each item except the first, so an empty list gives "[]" and no comma
// trails.
std::string Json(const std::vector<std::string>& v) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + Json(v[i]);
    return out + "]";
}

// Gives each test an empty folder for the files it exchanges with the Python script. The process
// id in the folder's name keeps test programs running at the same time apart, since the file names
// inside are fixed.
class ProtocolOracle : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qmx_protocol_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Error output is merged into Out, so a Python traceback shows up in the failure message.
    // Paths in args need their own quotes, as the command is put together as plain text.
    static TCommandResult Oracle(const std::string& args) {
        return RunCommand(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/protocol_oracle.py " + args + " 2>&1");
    }
    fs::path dir_;
};

TEST_F(ProtocolOracle, VelocityAndWordGroupsOnRandomTexts) {
    // The fixed seed makes a failing text come up again on the next run.
    std::mt19937 rng(42);
    // The empty word matters: between two others it yields a double blank, and at either end a
    // leading or trailing one.
    const std::vector<std::string> words = {"Min:", "Max:", "Ds:", "-1.25", "3.4", "\u00b5m", "asec", "x", ""};
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) {
        std::string t;
        // Zero words are allowed, so the empty text is among the inputs too.
        const int n = std::uniform_int_distribution<int>(0, 14)(rng);
        for (int k = 0; k < n; ++k) {
            if (k) t += ' ';
            t += words[std::uniform_int_distribution<size_t>(0, words.size() - 1)(rng)];
        }
        texts.push_back(t);
    }
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // script starts.
    std::ofstream(Path("texts.json")) << Json(texts);
    std::ofstream made(Path("made.json"));
    made << "[";
    // A record does not repeat its text. Its position in the array is the only link to texts.json,
    // so both files must keep the same order.
    for (size_t i = 0; i < texts.size(); ++i) {
        TProtocolColumns c;
        AppendProtocolWordGroups(texts[i], c);
        made << (i ? "," : "") << "{\"velocity\":" << Json(ProtocolVelocityValue(texts[i]))
             << ",\"names\":" << Json(c.Names) << ",\"values\":" << Json(c.Values) << "}";
    }
    made << "]";
    // This stream has a name and would stay open until the test ends. Without the close, the
    // script could read a file whose last part is still in the buffer.
    made.close();
    const TCommandResult r = Oracle("words '" + Path("texts.json") + "' '" + Path("made.json") + "'");
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    EXPECT_EQ(r.Out, "OK\n");
}

// The bitmap's pixels as the oracle reads them: rows top first, three bytes
// a pixel, no padding.
void WriteRaw(const TBitmap& b, const std::string& file) {
    // Writes 3 * width bytes of each row, 189 at width 63, whatever the distance between rows in
    // memory. The file has no header, so the sizes must reach the script as arguments.
    std::ofstream out(file, std::ios::binary);
    for (int y = 0; y < b.GetHeight(); ++y)
        out.write(reinterpret_cast<const char*>(b.ScanLine(y)), static_cast<std::streamsize>(3 * b.GetWidth()));
}

TEST_F(ProtocolOracle, RotateBitmapMatchesTheFormulaByteForByte) {
    EnsureGuiSession();
    struct TCase {
        const char* Name;
        int W, H;
        double Angle;
        int TW, TH;
    };
    // W and H are the source's size, TW and TH the target's. -90 and 450 lie outside a single
    // turn, while 30 and 89.9 do not land on whole pixels.
    const std::vector<TCase> cases = {
        {"90, even sizes", 64, 40, 90, 40, 64},
        {"90, odd sizes", 63, 39, 90, 39, 63},
        {"90, chart page", 1123, 794, 90, 794, 1123},
        {"0", 50, 30, 0, 50, 30},
        {"180", 51, 30, 180, 51, 30},
        {"30", 60, 45, 30, 60, 45},
        // Quarter and half turns land on whole pixels; targets of other
        // sizes than the turned source crop it or keep a margin.
        {"90, target larger", 37, 22, 90, 31, 50},
        {"90, target smaller", 64, 41, 90, 20, 33},
        {"270, odd and even", 45, 28, 270, 28, 45},
        {"270, a source of many rows", 90, 141, 270, 141, 90},
        {"-90", 30, 17, -90, 17, 30},
        {"450", 30, 18, 450, 18, 30},
        {"180, even, larger", 40, 26, 180, 47, 31},
        {"0, smaller", 41, 27, 0, 20, 12},
        {"89.9", 40, 30, 89.9, 30, 40},
        {"90, source wider than the target is high", 70, 9, 90, 12, 50},
        {"270, target larger both ways", 9, 14, 270, 20, 17},
    };
    // One generator runs through the whole table, so a case inserted in the middle changes the
    // pictures of those after it.
    std::mt19937 rng(7);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmap source(c.W, c.H, pf24bit);
        for (int y = 0; y < c.H; ++y) {
            uint8_t* row = source.ScanLine(y);
            for (int i = 0; i < 3 * c.W; ++i) row[i] = static_cast<uint8_t>(rng());
        }
        WriteRaw(source, Path("source.raw"));
        // Onto a target as it stands (0xAB everywhere), and onto white: the
        // turn of the chart pages, whatever the target held.
        for (const bool ontoWhite : {false, true}) {
            SCOPED_TRACE(ontoWhite ? "onto white" : "onto the target as it stands");
            TBitmap target(c.TW, c.TH, pf24bit);
            // The fill is done in both passes. In the white pass a leftover 0xAB would show that
            // the target had not been cleared. The script is told which background to expect as
            // its last argument: 171, which is 0xAB, or 255.
            for (int y = 0; y < c.TH; ++y) std::fill_n(target.ScanLine(y), 3 * c.TW, uint8_t{0xAB});
            if (ontoWhite) RotateBitmapOntoWhite(source, target, c.Angle);
            else RotateBitmap(source, target, c.Angle);
            // WriteRaw goes by the bitmap's own width while the script is told TW, so a different
            // width would shift every row. The assertion stops the test before such a file is
            // written.
            ASSERT_EQ(target.GetWidth(), c.TW);
            WriteRaw(target, Path("target.raw"));
            // The angle is passed with six decimals, 89.9 as "89.900000".
            const TCommandResult r =
                Oracle("rotate '" + Path("source.raw") + "' " + std::to_string(c.W) + " " + std::to_string(c.H) +
                       " " + std::to_string(c.Angle) + " '" + Path("target.raw") + "' " + std::to_string(c.TW) +
                       " " + std::to_string(c.TH) + (ontoWhite ? " 255" : " 171"));
            EXPECT_EQ(r.ExitCode, 0) << r.Out;
        }
    }
    // The Part's edge case: even width, the target's top row keeps its
    // content and the source's left column falls outside.
    TBitmap source(4, 2, pf24bit), target(2, 4, pf24bit);
    // Black source on white target: 12 bytes are a row of four pixels, 6 a row of two, and any
    // pixel the turn writes shows up as 0.
    for (int y = 0; y < 2; ++y) std::fill_n(source.ScanLine(y), 12, uint8_t{0});
    for (int y = 0; y < 4; ++y) std::fill_n(target.ScanLine(y), 6, uint8_t{0xFF});
    RotateBitmap(source, target, 90);
    // Bytes 0 and 3 begin the two pixels of the top row, so both are checked as untouched. The 0
    // in row 3 proves that the turn did draw.
    EXPECT_EQ(target.ScanLine(0)[0], 0xFF);
    EXPECT_EQ(target.ScanLine(0)[3], 0xFF);
    EXPECT_EQ(target.ScanLine(3)[0], 0);
}

}  // namespace
}  // namespace qmx::test
