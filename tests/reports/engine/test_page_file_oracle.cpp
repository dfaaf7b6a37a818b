// Page files against an independent reader and writer (page_file.py, struct
// only) and pages from an independent EMF library (libuemf): our files parse
// field by field and page by page along the record chain; its files in every
// header layout, plain and coded, load, replay and are searched; the coder
// agrees with its coder both ways; the pages it extracts from our files
// convert to SVG (emf2svg-conv) with their texts and frame lines.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "page_fixtures.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "reports/engine/rp_pages.h"
#include "reports/engine/rp_pagesearch.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

using test::MakePage;
using test::PageText;
using test::RunCommand;

// The SVG test asserts that this path exists before it records any page, so a machine without the
// converter fails there with a hint and does not skip.
const std::string kEmf2Svg = "/usr/bin/emf2svg-conv";

// The script's error output is merged into the result, so a traceback shows in the failure
// message. A bad exit code is a non-fatal failure: the text still goes back to the caller, which
// then compares or parses whatever was printed.
std::string Py(const std::string& args) {
    const auto r = RunCommand(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR "/page_file.py " + args + " 2>&1");
    EXPECT_EQ(r.ExitCode, 0) << args << "\n" << r.Out;
    return r.Out;
}

// Each line splits at its first space: "count 3" gives f["count"] = "3", and "record 120 1 500
// 120" appends "120 1 500 120" to records. Lines without a space are skipped, a repeated key keeps
// its last value, and with a null records the record lines are dropped.
std::map<std::string, std::string> Fields(const std::string& dump, std::vector<std::string>* records = nullptr) {
    std::map<std::string, std::string> f;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        const size_t sp = line.find(' ');
        if (sp == std::string::npos) continue;
        if (line.compare(0, sp, "record") == 0) {
            if (records) records->push_back(line.substr(sp + 1));
        } else {
            f[line.substr(0, sp)] = line.substr(sp + 1);
        }
    }
    return f;
}

// Two lower-case digits a byte, high half first (0x0F gives "0f"), the form the script's output is
// compared with as text.
std::string Hex(const std::vector<uint8_t>& b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The expected bytes are taken from each metafile before it goes into the list, so they do not
// depend on the code under test. The list ends with the constructor; the saved file lives as long
// as temp.
struct TRecorded {
    TTempFolder temp;
    std::vector<std::vector<uint8_t>> pages;
    std::string file;
    TRecorded(int n, bool compressed) {
        TRpPageList list;
        list.SetCompression(compressed);
        list.SetStream(std::make_unique<TRpStream>(TRpStream::kDefaultMemoryLimit, temp));
        for (int i = 1; i <= n; ++i) {
            auto m = MakePage({PageText(i), "Odchyłka"});
            pages.push_back(m->Bytes());
            list.AddPage(*m);
        }
        list.Finish();
        file = temp.Path() + "pages.brp";
        list.SaveToFile(file);
    }
};

TEST(PageFileOracle, OnePageFieldByField) {
    TRecorded r(1, false);
    std::vector<std::string> records;
    const auto f = Fields(Py("dump " + r.file), &records);
    const std::string size = IntToStr(static_cast<int64_t>(ReadFileBytes(r.file).size()));
    EXPECT_EQ(f.at("length"), "120");
    EXPECT_EQ(f.at("count"), "1");
    EXPECT_EQ(f.at("flag"), "0");
    EXPECT_EQ(f.at("u16_0"), "3");
    EXPECT_EQ(f.at("u16_2"), "50");
    EXPECT_EQ(f.at("fill"), "1");
    EXPECT_EQ(f.at("reserved"), "0 0 0");
    // The tolerance is one hour, as Now() counts in days and 1.0 / 24 is an hour of one.
    EXPECT_NEAR(std::stod(f.at("time")), Now(), 1.0 / 24);
    // Fatal, because the next check indexes records[0].
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "120 1 " + size + " 120");  // start, number, next = file size, back link
    EXPECT_EQ(f.at("last_link"), "120");
}

TEST(PageFileOracle, ThreePagesReadThreeOneTwo) {
    for (bool compressed : {false, true}) {
        TRecorded r(3, compressed);
        EXPECT_EQ(Fields(Py("dump " + r.file)).at("flag"), compressed ? "1" : "0");
        // The script writes plain metafiles in both rounds, so the compressed round also checks
        // that it can expand what our coder wrote. Page 3 is compared with pages[2].
        Py("pages " + r.file + " " + r.temp.Path() + " 3 1 2");
        for (int n : {3, 1, 2})
            EXPECT_EQ(Bytes(ReadFileBytes(r.temp.Path() + "page" + IntToStr(n) + ".emf")), r.pages[n - 1])
                << n << " compressed " << compressed;
    }
}

// Pages of the independent EMF writer, in page files of the independent
// writer's every header layout.
class ForeignPages : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on three
    // entries in emf. Each name in names starts with a space, so the string can be appended
    // straight to a command line.
    void SetUp() override {
        test::EnsureGuiSession();
        const auto w = RunCommand(std::string(QMX_UEMF_PAGES) + " " + temp.Path() + " 2>&1");
        ASSERT_EQ(w.ExitCode, 0) << w.Out;
        for (int n = 1; n <= 3; ++n) {
            emf.push_back(Bytes(ReadFileBytes(temp.Path() + "page" + IntToStr(n) + ".emf")));
            names += " " + temp.Path() + "page" + IntToStr(n) + ".emf";
        }
    }
    TTempFolder temp;
    std::vector<std::vector<uint8_t>> emf;
    std::string names;
};

TEST_F(ForeignPages, LoadInEveryLayoutReplayAndAreSearched) {
    struct Layout {
        int length;
        bool coded;
    } layouts[] = {{120, false}, {124, false}, {96, false}, {128, false}, {120, true}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.length);
        SCOPED_TRACE(l.coded);
        // Every round overwrites the same file. The list that reads it is local to the round and
        // gone before the next write.
        const std::string file = temp.Path() + "foreign.brp";
        Py("write " + file + " " + IntToStr(l.length) + (l.coded ? " -c" : "") + names);
        TRpPageList list;
        list.LoadFromFile(file);
        ASSERT_EQ(list.PageCount(), 3);
        EXPECT_EQ(list.GetCompression(), l.coded);
        for (int n : {2, 3, 1}) {
            auto page = list.GetPage(n);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->Bytes(), emf[n - 1]);
            // Hundredths of a millimetre: 21000 x 29700 is 210 x 297 mm, an A4 sheet.
            EXPECT_EQ(page->GetMMWidth(), 21000);
            EXPECT_EQ(page->GetMMHeight(), 29700);
            EXPECT_TRUE(PageContainsText("strona " + IntToStr(n) + " total", *page, false));
            EXPECT_TRUE(PageContainsText("Odchyłka", *page, true));  // single-byte record
            EXPECT_TRUE(PageContainsText("OŚ", *page, false));
            // Both words are on the page, but in separate records, so the joined text must not be
            // found.
            EXPECT_FALSE(PageContainsText("Total Odchyłka", *page, false));
        }
    }
}

TEST_F(ForeignPages, Replay) {
    TRpPageList list;
    const std::string file = temp.Path() + "foreign.brp";
    Py("write " + file + " 120" + names);
    list.LoadFromFile(file);
    auto page = list.GetPage(1);
    // A4 at 96 pixels an inch: 210 / 25.4 * 96 is about 794 and 297 / 25.4 * 96 about 1123.
    TBitmap bmp(794, 1123, pf24bit);
    // White everywhere first, so that a dark, red or merely non-white pixel below can come from
    // the page alone.
    bmp.Canvas().Brush().SetColor(RGB(255, 255, 255));
    bmp.Canvas().FillRect(Rect(0, 0, 794, 1123));
    bmp.Canvas().StretchDraw(Rect(0, 0, 794, 1123), *page);
    auto dark = [&](int x, int y) {
        const TColor c = bmp.GetPixel(x, y);
        return (c & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && ((c >> 16) & 0xFF) < 128;
    };
    // Looks at the 3 x 3 pixels around the point, as scaling may round a thin line one pixel
    // aside. The test is a plain function pointer, so it takes isDark and isRed, which capture
    // nothing, but could not take dark, which captures bmp.
    auto near = [&](int x, int y, bool (*test)(TColor)) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (test(bmp.GetPixel(x + dx, y + dy))) return true;
        return false;
    };
    auto isDark = [](TColor c) { return (c & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && ((c >> 16) & 0xFF) < 128; };
    // The low byte of a TColor is red, the next green, the third blue.
    auto isRed = [](TColor c) { return (c & 0xFF) > 150 && ((c >> 8) & 0xFF) < 100 && ((c >> 16) & 0xFF) < 100; };
    EXPECT_TRUE(near(38, 600, isDark));  // left frame line
    EXPECT_TRUE(near(400, 1085, isDark));  // bottom frame line
    EXPECT_TRUE(near(400, 150, isDark));  // the rule
    EXPECT_FALSE(dark(400, 600));
    EXPECT_TRUE(isRed(bmp.GetPixel(150, 350)));  // inside the clip
    EXPECT_FALSE(isRed(bmp.GetPixel(250, 350)));  // clipped away
    const TColor px = bmp.GetPixel(601, 201);  // the bitmap
    EXPECT_NE(px, RGB(255, 255, 255));
}

TEST(PageFileOracle, CoderAgreesBothWays) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"00", "80"}, {"616263", "463d01"}};
    for (const Case& c : cases) EXPECT_EQ(Py(std::string("code ") + c.in), std::string(c.out) + "\n");
    // 255 lies at depth 9: nine bits, so a second, partial byte.
    EXPECT_EQ(Py("code ff").size(), 5u);
    std::mt19937 rng(11);
    for (size_t n : {1u, 2u, 31u, 300u, 3000u}) {
        std::vector<uint8_t> data(n);
        // Short inputs draw on all 256 byte values; those of 300 and 3000 bytes use just the 17
        // letters a to q, so that symbols repeat often. The fixed seed gives the same data on each
        // run.
        for (auto& b : data) b = static_cast<uint8_t>(n > 100 ? rng() % 17 + 'a' : rng() % 256);
        const std::vector<uint8_t> ours = TRpCompress::Compress(data.data(), data.size());
        EXPECT_EQ(Py("code " + Hex(data)), Hex(ours) + "\n") << n;
        // The length is passed along because the coded bytes end in padding bits and do not tell
        // how many bytes they stand for.
        EXPECT_EQ(Py("expand " + Hex(ours) + " " + IntToStr(static_cast<int64_t>(n))), Hex(data) + "\n") << n;
        // The other direction: the script's code is turned from hex back into bytes and expanded
        // by our coder. The line end is dropped first, leaving digit pairs.
        std::string theirs = Py("code " + Hex(data));
        theirs.pop_back();
        std::vector<uint8_t> coded;
        for (size_t i = 0; i + 1 < theirs.size(); i += 2)
            coded.push_back(static_cast<uint8_t>(std::stoi(theirs.substr(i, 2), nullptr, 16)));
        EXPECT_EQ(TRpCompress::Expand(coded.data(), coded.size(), n), data) << n;
    }
}

TEST(PageFileOracle, ExtractedPagesConvertToSvg) {
    ASSERT_TRUE(FileExists(kEmf2Svg)) << "emf2svg-conv is missing (tools/install-deps.sh installs it)";
    TRecorded r(5, false);
    Py("pages " + r.file + " " + r.temp.Path() + " 1 2 3 4 5");
    for (int n = 1; n <= 5; ++n) {
        const std::string emf = r.temp.Path() + "page" + IntToStr(n) + ".emf";
        const std::string svg = r.temp.Path() + "page" + IntToStr(n) + ".svg";
        const auto c = RunCommand(kEmf2Svg + " -i " + emf + " -o " + svg + " 2>&1");
        ASSERT_EQ(c.ExitCode, 0) << c.Out;
        const std::string s = ReadFileBytes(svg);
        EXPECT_NE(s.find(PageText(n)), std::string::npos) << n;
        EXPECT_NE(s.find("Odchyłka"), std::string::npos) << n;
        // The rule from (38, 150) to (756, 150) and the frame (38, 38)-(756, 1085).
        EXPECT_NE(s.find("M 38.0000,150.0000 L 756.0000,150.0000"), std::string::npos) << n;
        // SVG gives a corner and a size: 756 - 38 = 718 wide, 1085 - 38 = 1047 high.
        EXPECT_NE(s.find("<rect x=\"38.0000\" y=\"38.0000\" width=\"718.0000\" height=\"1047.0000\""),
                  std::string::npos)
            << s;
    }
}

}  // namespace
}  // namespace qmx
