// The native chart file: its header, its per-series "Data" and its forms,
// read by Free Pascal's converters, Python's struct and xmllint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "charts/editor/export/chart_file_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "platform/components/component_stream.h"
#include "platform/controls/forms.h"
#include "platform/rtl/streams.h"
#include "test_util/fpc_objtext.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// A stream that takes `room` bytes and then fails.
class TFullStream : public TMemoryStream {
public:
    explicit TFullStream(size_t room) : room_(room) {}
    size_t Write(const void* buffer, size_t count) override {
        if (GetSize() + static_cast<int64_t>(count) > static_cast<int64_t>(room_)) throw EWriteError("Disk full");
        return TMemoryStream::Write(buffer, count);
    }

private:
    size_t room_;
};

struct ChartFileTest : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    ChartFileTest() {
        dir = fs::temp_directory_path() /
            ("qmx_chartfile_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        form = new TForm(&app);
        form->SetName("Form1");
        chart = new TChart(form);
        chart->SetName("Chart1");
        chart->Title().Text().Add("A&B <\"ł\">");
        a = &Add("SeriesA");
        a->AddPointXY(0, 1.5);
        a->AddPointXY(10, -2.25);
        a->AddPointXY(20, 1e6);
        b = &Add("SeriesB");  // no points
        c = &Add("SeriesC");  // its points come from A
        c->SetDataSource(a);
    }
    ~ChartFileTest() override { fs::remove_all(dir); }
    TLineSeries& Add(const std::string& name) {
        auto* s = new TLineSeries(form);
        s->SetName(name);
        chart->AttachSeries(*s);
        return *s;
    }
    std::string Store(bool data, bool text) {
        TMemoryStream m;
        StoreChartToStream(*chart, m, data, text);
        return m.DataString();
    }
    void ExpectFlagsClear() {
        for (TLineSeries* s : {a, b, c}) {
            EXPECT_FALSE(s->SaveDataForced) << s->GetName();
            EXPECT_FALSE(s->DontSaveData) << s->GetName();
        }
    }

    fs::path dir;
    TApplication app;
    TForm* form;
    TChart* chart;
    TLineSeries* a;
    TLineSeries* b;
    TLineSeries* c;
};

// The text between "object <name>:" and the next object or end of the
// series, from an object text.
std::string ObjectBlock(const std::string& text, const std::string& name) {
    const size_t at = text.find("object " + name + ":");
    if (at == std::string::npos) return {};
    const size_t next = text.find("object ", at + 7);
    return text.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

// The hexadecimal digits of "Data = { ... }" in a block.
std::string DataHex(const std::string& block) {
    const size_t open = block.find("Data = {");
    if (open == std::string::npos) return {};
    const size_t close = block.find('}', open);
    std::string hex;
    for (size_t i = open + 8; i < close; ++i)
        if (std::isxdigit(static_cast<unsigned char>(block[i]))) hex += block[i];
    return hex;
}

// Token by token (brackets apart, so that line breaks do not matter); a
// token that reads as a number on both sides compares numerically (the
// converters print floats with different digits).
void ExpectSameObjectText(const std::string& ours, const std::string& theirs) {
    auto tokens = [](const std::string& t) {
        std::string spaced;
        for (char ch : t) {
            if (std::strchr("{}()<>", ch)) (spaced += ' ') += ch, spaced += ' ';
            else spaced += ch;
        }
        std::vector<std::string> v;
        std::istringstream in(spaced);
        for (std::string w; in >> w;) v.push_back(w);
        return v;
    };
    const auto x = tokens(ours);
    const auto y = tokens(theirs);
    ASSERT_EQ(x.size(), y.size()) << ours << "\n----\n" << theirs;
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i] == y[i]) continue;
        char* endX = nullptr;
        char* endY = nullptr;
        const double dx = std::strtod(x[i].c_str(), &endX);
        const double dy = std::strtod(y[i].c_str(), &endY);
        ASSERT_TRUE(*endX == '\0' && *endY == '\0') << "token " << i << ": " << x[i] << " | " << y[i];
        EXPECT_NEAR(dx, dy, 1e-12 * std::max(1.0, std::fabs(dx))) << x[i] << " | " << y[i];
    }
}

TEST_F(ChartFileTest, BinaryFileBeginsWithHeaderAndSignature) {
    const std::string bin = Store(true, false);
    EXPECT_EQ(bin.substr(0, 8), std::string("\x60\x30\x57\x01TPF0", 8));
    TMemoryStream m(bin);
    EXPECT_TRUE(IsBinaryChartStream(m));
    EXPECT_TRUE(IsChartStream(m));
    EXPECT_EQ(m.GetPosition(), 0);
    // The root object carries no name; the chart has its name again.
    EXPECT_EQ(Store(false, true).rfind("object TChart\n", 0), 0u) << Store(false, true).substr(0, 40);
    EXPECT_EQ(chart->GetName(), "Chart1");
    ExpectFlagsClear();
}

// A chart being designed keeps its name in the stream.
TEST_F(ChartFileTest, ADesignedChartKeepsItsName) {
    chart->SetDesigning(true, false);
    EXPECT_EQ(Store(false, true).rfind("object Chart1: TChart\n", 0), 0u);
    EXPECT_EQ(chart->GetName(), "Chart1");
}

// With data every series writes "Data", the empty one and the one fed from
// another series too; without, none does.
using ChartFileFpc = test::TFpcObjTextSuite<ChartFileTest>;
TEST_F(ChartFileFpc, FreePascalReadsTheStreamAsOurTextAndTheDataAsThePoints) {
    for (bool data : {true, false}) {
        const std::string bin = Store(data, false);
        const auto fpc = fpc_->Convert("b2t", bin.substr(4));
        ASSERT_TRUE(fpc.Ok) << fpc.Output;
        const std::string ours = Store(data, true);
        ExpectSameObjectText(ours, fpc.Output);
        for (const char* name : {"SeriesA", "SeriesB", "SeriesC"}) {
            const std::string block = ObjectBlock(fpc.Output, name);
            ASSERT_FALSE(block.empty()) << name << "\n" << fpc.Output;
            EXPECT_EQ(block.find("Data = {") != std::string::npos, data) << name << "\n" << block;
        }
        if (!data) continue;
        // Python's struct reads A's points from the bytes, and C's (taken from A) too.
        for (const char* name : {"SeriesA", "SeriesC"}) {
            const test::TCommandResult r =
                test::RunCommand(std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/export_readers.py' data " +
                                 DataHex(ObjectBlock(fpc.Output, name)));
            EXPECT_EQ(r.Out, "flags 1 rest 0\n0.0 1.5\n10.0 -2.25\n20.0 1000000.0") << name;
        }
        const test::TCommandResult r =
            test::RunCommand(std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/export_readers.py' data " +
                             DataHex(ObjectBlock(fpc.Output, "SeriesB")));
        EXPECT_EQ(r.Out, "flags 0 rest 0") << "SeriesB";
    }
    ExpectFlagsClear();
}

// A failed write passes its error on; the flags are clear and the chart has
// its name back.
TEST_F(ChartFileTest, AFailedSaveLeavesTheChartAsItWas) {
    for (size_t room : {size_t{2}, size_t{6}, size_t{60}, size_t{400}}) {
        TFullStream full(room);
        EXPECT_THROW(StoreChartToStream(*chart, full, true, false), EWriteError) << room;
        EXPECT_EQ(chart->GetName(), "Chart1") << room;
        ExpectFlagsClear();
    }
    TFullStream full(40);
    EXPECT_THROW(StoreChartToXmlStream(*chart, full, true, true), EWriteError);
    EXPECT_EQ(chart->GetName(), "Chart1");
    EXPECT_THROW(StoreChartToFile(*chart, (dir / "no" / "such" / "chart").string(), true, false), EFCreateError);
    EXPECT_EQ(chart->GetName(), "Chart1");
    ExpectFlagsClear();
    // The next ordinary streaming stores A's own points and not B's or C's.
    TMemoryStream plain;
    WriteComponentToStream(*chart, plain);
    const std::string text = ObjectBinaryToText(plain.DataString());
    EXPECT_NE(ObjectBlock(text, "SeriesA").find("Data = {"), std::string::npos);
    EXPECT_EQ(ObjectBlock(text, "SeriesC").find("Data = {"), std::string::npos);
}

TEST_F(ChartFileTest, TextFormIsCopiedAsItIsFromItsPosition) {
    const std::string text = Store(true, false);
    TMemoryStream bin(text);
    TMemoryStream first;
    ChartStreamToText(bin, first);
    const std::string objectText = first.DataString();
    EXPECT_EQ(objectText.rfind("object", 0), 0u);
    EXPECT_EQ(objectText.find("TPF0"), std::string::npos);
    EXPECT_EQ(objectText, Store(true, true));
    // Object text (in a stream after other bytes) comes out unchanged.
    for (const std::string& prefix : {std::string(), std::string("junk:"), std::string(100, 'x')}) {
        TMemoryStream source(prefix + objectText);
        source.SetPosition(static_cast<int64_t>(prefix.size()));
        EXPECT_TRUE(IsChartStream(source));
        EXPECT_FALSE(IsBinaryChartStream(source));
        TMemoryStream out;
        ChartStreamToText(source, out);
        EXPECT_EQ(out.DataString(), objectText) << prefix.size();
    }
    // The binary form after other bytes too.
    TMemoryStream later("abc" + text);
    later.SetPosition(3);
    TMemoryStream out;
    ChartStreamToText(later, out);
    EXPECT_EQ(out.DataString(), objectText);
}

TEST_F(ChartFileTest, AnythingElseIsTheWrongFormat) {
    for (const std::string& bytes : {std::string(), std::string("x"), std::string("\x60\x31\x57\x01", 4),
                                     std::string("TPF0"), std::string("\x30\x60", 2), std::string("<?xml")}) {
        TMemoryStream source(bytes);
        EXPECT_FALSE(IsChartStream(source)) << bytes;
        TMemoryStream out;
        try {
            ChartStreamToText(source, out);
            ADD_FAILURE() << "accepted " << bytes;
        } catch (const ChartException& e) {
            EXPECT_STREQ(e.what(), "Wrong *.chart file format");
        }
        EXPECT_EQ(out.GetSize(), 0);
    }
    TMemoryStream upper("Object X: TChart\r\nend\r\n");
    EXPECT_TRUE(IsChartStream(upper));
}

TEST_F(ChartFileTest, FileNamesGetTheExtensionOnlyWithoutOne) {
    const std::pair<std::string, std::string> cases[] = {
        {"chart", "chart.chart"},   {"chart.CHART", "chart.CHART"},       {"chart.xml", "chart.xml"},
        {"chart.txt", "chart.txt"}, {"dir.d/chart", "dir.d/chart.chart"}, {"a.b.c", "a.b.c"}};
    for (const auto& [name, expected] : cases) EXPECT_EQ(AddChartFileExtension(name), expected) << name;
    StoreChartToXmlFile(*chart, (dir / "x").string(), false, true);
    StoreChartToFile(*chart, (dir / "t").string(), false, true);
    StoreChartToFile(*chart, (dir / "b.bin").string(), true, false);
    EXPECT_TRUE(fs::exists(dir / "x.chart"));
    EXPECT_TRUE(fs::exists(dir / "t.chart"));
    EXPECT_TRUE(fs::exists(dir / "b.bin"));
}

// The XML form of a chart whose title needs escaping is well-formed, and
// xmllint reads the title back.
TEST_F(ChartFileTest, XmlFormPassesXmllint) {
    const std::string path = (dir / "chart.xml").string();
    StoreChartToXmlFile(*chart, path, true, true);
    const test::TCommandResult lint = test::RunCommand("xmllint --noout '" + path + "' 2>&1");
    EXPECT_EQ(lint.ExitCode, 0) << lint.Out;
    const test::TCommandResult dump = test::RunCommand("xmllint --encode UTF-8 '" + path + "' 2>&1");
    // The title as its object text literal ('ł' as #322), escaped.
    EXPECT_NE(dump.Out.find("<String value=\"'A&amp;B &lt;&quot;'#322'&quot;&gt;'\"/>"), std::string::npos)
        << dump.Out.substr(0, 2000);
    EXPECT_EQ(chart->GetName(), "Chart1");
}

TEST_F(ChartFileTest, StoredChartClassNamesCreateCharts) {
    TClassRegistry registry;
    RegisterEditorPages(registry);
    for (const char* name : {"TChartChart", "TODBCChart"}) {
        std::unique_ptr<TObject> made(registry.CreateInstance(name, nullptr));
        EXPECT_NE(dynamic_cast<TChart*>(made.get()), nullptr) << name;
        EXPECT_EQ(made->ClassName(), name);
    }
}

}  // namespace
}  // namespace qmx
