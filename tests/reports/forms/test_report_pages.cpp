// Joining page files, read back by the independent page-file reader
// (tests/reports/engine/page_file.py), and the page labels of the point
// tables across the reports of one document.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "reports/engine/engine_fixture.h"
#include "reports/engine/page_fixtures.h"
#include "reports/engine/rp_pages.h"
#include "reports/forms/report_context.h"
#include "reports/forms/report_pages.h"
#include "test_util/failing_writes.h"

namespace qmx::test {
namespace {

class JoinPages : public EngineFixture {
protected:
    // A page file of count recorded pages.
    std::string PageFile(const std::string& name, int count) {
        TRpPrinter printer(*engine_);
        RecordPages(printer, count);
        printer.Save(Path(name));
        return Path(name);
    }
    // A page file of count pages of some 50 KB each.
    std::string LargePageFile(const std::string& file, int count) {
        TRpPageList pages;
        pages.SetStream(std::make_unique<TRpStream>(TRpStream::kDefaultMemoryLimit, temp_));
        for (int k = 1; k <= count; ++k) {
            std::vector<std::string> lines{PageText(k)};
            for (int i = 0; i < 4; ++i) lines.push_back(std::string(2000, static_cast<char>('a' + k + i)));
            pages.AddPage(*MakePage(lines));
        }
        pages.Finish();
        SavePageFile(pages, file);
        return file;
    }
    std::string Reader(const std::string& args) {
        return RunCommand(std::string(QMX_PYTHON) + " " + QMX_SOURCE_DIR "/tests/reports/engine/page_file.py " + args +
                          " 2>&1")
            .Out;
    }
    static std::string Bytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(JoinPages, ArgumentErrorsLastFailingTestWins) {
    const std::vector<std::string> none;
    const std::vector<std::string> one{PageFile("a.tmp", 1)};
    EXPECT_EQ(JoinReportPages("", &one, temp_), -1);
    EXPECT_EQ(JoinReportPages(Path("j.tmp"), nullptr, temp_), -2);
    EXPECT_EQ(JoinReportPages("", nullptr, temp_), -2);
    EXPECT_EQ(JoinReportPages(Path("j.tmp"), &none, temp_), -3);
    EXPECT_EQ(JoinReportPages("", &none, temp_), -3);
    EXPECT_FALSE(fs::exists(Path("j.tmp")));
}

TEST_F(JoinPages, TwoAndThreePagesGiveFiveInListOrder) {
    // Small pages are joined in memory; large ones (pictures) in a spill
    // file, onto a joined name made beforehand as the program makes it.
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "pages past the join's memory" : "small pages");
        const std::string dir = Path(large ? "large" : "small");
        fs::create_directories(dir);
        auto made = [&](const std::string& name, int count) {
            return large ? LargePageFile(dir + "/" + name, count) : PageFile((large ? "large/" : "small/") + name, count);
        };
        // The list names the three-page file first: list order, not name order.
        const std::vector<std::string> list{made("b.tmp", 3), made("a.tmp", 2)};
        const std::string joined = large ? temp_.CreateTempFile("raport", ".tmp") : dir + "/joined.tmp";
        const auto modeBefore = large ? fs::status(joined).permissions() : fs::perms::none;
        ASSERT_EQ(JoinReportPages(joined, &list, temp_), 0);
        if (large) EXPECT_GT(fs::file_size(joined), 100000u);
        if (large) EXPECT_EQ(fs::status(joined).permissions(), modeBefore);
        const std::string dump = Reader("dump " + joined);
        EXPECT_NE(dump.find("\ncount 5\n"), std::string::npos) << dump;
        // Every page's bytes as in its own file, in list order.
        for (const char* sub : {"/b", "/a", "/j"}) fs::create_directories(dir + sub);
        Reader("pages " + list[0] + " " + dir + "/b 1 2 3");
        Reader("pages " + list[1] + " " + dir + "/a 1 2");
        const std::string out = Reader("pages " + joined + " " + dir + "/j 1 2 3 4 5");
        const std::vector<std::string> expected{dir + "/b/page1.emf", dir + "/b/page2.emf", dir + "/b/page3.emf",
                                                dir + "/a/page1.emf", dir + "/a/page2.emf"};
        for (int k = 1; k <= 5; ++k) {
            SCOPED_TRACE("page " + std::to_string(k));
            const std::string page = Bytes(dir + "/j/page" + std::to_string(k) + ".emf");
            ASSERT_FALSE(page.empty()) << out;
            EXPECT_EQ(page, Bytes(expected[k - 1]));
        }
        // And the program's own reader takes it.
        TRpPrinter printer(*engine_);
        printer.Load(joined);
        EXPECT_EQ(printer.PageCount(), 5);
    }
}

TEST_F(JoinPages, AMissingFileRaisesAndWritesNothing) {
    const std::vector<std::string> list{PageFile("a.tmp", 2), Path("gone.tmp")};
    EXPECT_ANY_THROW(JoinReportPages(Path("joined.tmp"), &list, temp_));
    EXPECT_FALSE(fs::exists(Path("joined.tmp")));
}

// A list saved again onto the file it already lives in (a spilled list
// renamed into it, or a list loaded from it) keeps that file's pages: the
// save must not empty the file it reads from.
TEST_F(JoinPages, SavingAListOntoItsOwnFileKeepsItsPages) {
    fs::create_directories(Path("own"));
    const std::string file = Path("own/report.tmp");
    TRpPageList pages;
    pages.SetStream(std::make_unique<TRpStream>(TRpStream::kDefaultMemoryLimit, temp_));
    for (int k = 1; k <= 3; ++k) pages.AddPage(*MakePage({PageText(k), std::string(60000, static_cast<char>('a' + k))}));
    pages.Finish();
    ASSERT_FALSE(pages.Stream()->InMemory());
    SavePageFile(pages, file);
    const std::string saved = Bytes(file);
    ASSERT_GT(saved.size(), 180000u);
    for (const std::string& again : {file, Path("own/./report.tmp")}) {
        SCOPED_TRACE(again);
        SavePageFile(pages, again);
        EXPECT_EQ(Bytes(file), saved);
    }
    TRpPageList loaded;
    loaded.LoadFromFile(file);
    SavePageFile(loaded, file);
    EXPECT_EQ(Bytes(file), saved);
    EXPECT_NE(Reader("dump " + file).find("\ncount 3\n"), std::string::npos);
    // Another name still gets a copy.
    SavePageFile(loaded, Path("own/copy.tmp"));
    EXPECT_EQ(Bytes(Path("own/copy.tmp")), saved);
}

// ---- a failed save --------------------------------------------------------------------------

// Every way a page file is written over an old one: an image in memory is
// copied, a spilled one renamed (here onto another file system, where the
// rename is refused and it is copied too). Written, the file holds the whole
// image; failing partway (the disk full), the save raises and the old file
// stays byte for byte. Either way no temporary file is left beside it.
TEST_F(JoinPages, AFailedSaveRaisesAndLeavesTheOldPageFile) {
    struct Case {
        const char* what;
        bool spilled;
        bool fails;
    } cases[] = {
        {"in memory, written", false, false},
        {"in memory, disk full", false, true},
        {"spilled, onto another file system, written", true, false},
        {"spilled, onto another file system, disk full", true, true},
    };
    const std::string old = "earlier report pages " + std::string(3000, '#');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRpPageList pages;
        pages.SetStream(std::make_unique<TRpStream>(c.spilled ? 1000 : 10000000, temp_));
        for (int k = 1; k <= 3; ++k) pages.AddPage(*MakePage({PageText(k), std::string(20000, static_cast<char>('a' + k))}));
        pages.Finish();
        ASSERT_EQ(pages.Stream()->InMemory(), !c.spilled);
        TMemoryStream whole;
        pages.Stream()->SaveToStream(whole);
        ASSERT_GT(whole.GetSize(), 50000);
        TOtherFileSystemFolder other(temp_.Path());
        if (c.spilled && !other.Usable()) GTEST_SKIP() << "no second file system to save onto";
        const std::string folder = Path("save");
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string file = c.spilled ? other.File("report.tmp") : folder + "/report.tmp";
        std::ofstream(file, std::ios::binary) << old;
        if (c.fails) {
            EXPECT_EQ(RunWithFileSizeLimit(16384, [&] {
                          SavePageFile(pages, file);
                          return true;
                      }),
                      TLimitedWrite::Raised);
            EXPECT_EQ(Bytes(file), old);
        } else {
            SavePageFile(pages, file);
            EXPECT_EQ(Bytes(file), whole.DataString());
        }
        std::vector<std::string> names;
        if (c.spilled) names = other.Names();
        else
            for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"report.tmp"});
    }
}

// ---- numbering -------------------------------------------------------------------------------

// Tables of given page counts per axis; each rendered page takes its label.
class TFakeTables : public ITableReportRun {
public:
    TFakeTables(TReportNumbering& n, std::vector<int> pages) : n_(n), pages_(std::move(pages)) {}
    int Prepare() override {
        last_.clear();
        const int count = pages_[static_cast<size_t>(n_.PositioningTableAxis - 1)];
        for (int i = 0; i < count; ++i) last_.push_back(n_.TakePageLabel());
        return count;
    }
    void Save(const std::string& file) override {
        Saved.push_back(file);
        for (auto& l : last_) Labels.push_back(l);
    }
    std::vector<std::string> Labels, Saved;

private:
    TReportNumbering& n_;
    std::vector<int> pages_;
    std::vector<std::string> last_;
};

std::vector<std::string> LabelsFrom(int first, int last, int total) {
    std::vector<std::string> v;
    for (int k = first; k <= last; ++k) v.push_back(std::to_string(k) + " / " + std::to_string(total));
    return v;
}

TEST(TableNumbering, LabelsAcrossTheDocument) {
    int fileNo = 0;
    auto newFile = [&] { return "raport" + std::to_string(fileNo++) + ".tmp"; };
    {
        SCOPED_TRACE("standalone three-axis table of 2 + 2 + 1 pages");
        TReportNumbering n;  // the driver starts from 1 / 1
        TFakeTables tables(n, {2, 2, 1});
        const auto files = RenderAxisTables(n, tables, newFile);
        EXPECT_EQ(tables.Labels, LabelsFrom(1, 5, 5));
        EXPECT_EQ(files, (std::vector<std::string>{"raport0.tmp", "raport1.tmp", "raport2.tmp"}));
        EXPECT_EQ(files, tables.Saved);
        EXPECT_EQ(n.PositioningTableAxis, 1);
    }
    {
        SCOPED_TRACE("one table of two pages after title, protocol and chart");
        TReportNumbering n;
        n.ReportPageNumber = 4;  // as the composite report sets them,
        n.ReportPageCount = 4;  // one place reserved for the table
        TFakeTables tables(n, {2, 0, 0});
        EXPECT_EQ(RenderOneTable(n, tables, newFile), "raport3.tmp");
        EXPECT_EQ(tables.Labels, LabelsFrom(4, 5, 5));
    }
    {
        SCOPED_TRACE("three tables after seven pages");
        TReportNumbering n;
        n.ReportPageNumber = 3 + 5;  // three charts interleaved with three protocols
        n.ReportPageCount = 3 + 4 + 1;
        TFakeTables tables(n, {2, 2, 1});
        RenderAxisTables(n, tables, newFile);
        EXPECT_EQ(tables.Labels, LabelsFrom(8, 12, 12));
    }
}

}  // namespace
}  // namespace qmx::test
