// The composite measurement report's order and "k / N" labels with pieces
// that record what they were asked to make: the table question per page,
// the place the table takes (one table or one per axis, numbered by the
// point table's own counting), protocols interleaved with the charts of a
// three-axis run, and a failing piece ending the report with nothing shown.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "forms_fixture.h"
#include "reports/forms/composite_report.h"
#include "reports/forms/report_pages.h"

namespace qmx::test {
namespace {

// Pieces whose page files are lists of page labels ("" for the title page).
class TRecordedPieces : public ICompositePieces, public ITableReportRun {
public:
    // The numbering is held by reference and must be the same object that is passed to
    // RunCompositeReport, because the labels are read from it while the report runs. The request
    // is copied.
    TRecordedPieces(TReportNumbering& n, TCompositeRequest r) : n_(n), r_(r) {}

    bool Answer = true;
    std::vector<int> TablePages{2, 2, 1};  // a page count per axis (one table: the first)
    // "table" and "throw chart" raise an exception, while the other values make the piece return
    // an empty name, so both ways of failing are covered.
    std::string FailingPiece;  // "table", "title", "protocol", "chart", "join", or "throw chart"
    int Questions = 0;
    bool Shown = false;
    std::vector<std::string> Document;  // the joined document's labels

    bool AskForTable() override {
        ++Questions;
        return Answer;
    }
    std::vector<std::string> RenderTables() override {
        // The flag has to be set before the first table is rendered. The tests also check that it
        // is cleared once the run is over.
        EXPECT_TRUE(n_.CompositeReportActive);
        if (FailingPiece == "table") throw std::runtime_error("printer gone");
        // Positioning3D alone is not enough: page 7 with it set still takes the single-table path.
        const bool perAxis = r_.Positioning3D && (r_.Page == 3 || r_.Page == 4);
        // The running number gives the axes separate names, table1, table2 and so on, so one axis
        // does not overwrite another's entry in files_.
        auto file = [this] { return "table" + std::to_string(++tables_); };
        if (perAxis) return RenderAxisTables(n_, *this, file);
        return {RenderOneTable(n_, *this, file)};
    }
    std::string RenderTitle() override { return Make("title", {""}); }
    std::string RenderProtocol(int axis) override {
        // Reads the current number and count without advancing them, so the caller must have set
        // both before asking for a protocol. A chart is handed its finished label instead.
        return Make("protocol", {std::to_string(n_.ReportPageNumber) + " / " + std::to_string(n_.ReportPageCount)},
                    axis);
    }
    std::string RenderChart(int index, const std::string& label) override {
        if (FailingPiece == "throw chart") throw std::runtime_error("no metafile");
        return Make("chart", {label}, index);
    }
    std::string Join(const std::vector<std::string>& files) override {
        if (FailingPiece == "join") return "";
        for (const std::string& f : files) {
            // at() throws for a name that was never stored, so a wrong file name cannot pass as an
            // empty document.
            const auto& pages = files_.at(f);
            Document.insert(Document.end(), pages.begin(), pages.end());
        }
        return "joined";
    }
    bool Output(const std::string& joined) override {
        // Shown becomes true only when the name returned by Join arrives here.
        Shown = joined == "joined";
        return true;
    }

    // ITableReportRun: each prepared page shows and advances the label.
    int Prepare() override {
        const int axis = n_.PositioningTableAxis;
        // The axis counts from 1, also for a single table, which therefore reads the first entry.
        // An axis of 0 would index outside the vector.
        const int pages = TablePages[static_cast<size_t>(axis - 1)];
        // Each call starts afresh, so Save stores the labels of the latest Prepare only, even if
        // the pages are prepared more than once.
        prepared_.clear();
        for (int p = 0; p < pages; ++p) prepared_.push_back(n_.TakePageLabel());
        return pages;
    }
    void Save(const std::string& fileName) override { files_[fileName] = prepared_; }

private:
    std::string Make(const std::string& kind, std::vector<std::string> labels, int index = 0) {
        // An empty name reports the failure, and nothing is stored under the piece's name.
        if (FailingPiece == kind) return "";
        const std::string name = kind + std::to_string(index);
        files_[name] = std::move(labels);
        return name;
    }
    TReportNumbering& n_;
    TCompositeRequest r_;
    std::map<std::string, std::vector<std::string>> files_;
    std::vector<std::string> prepared_;
    int tables_ = 0;
};

// Both ends are included: Labels(2, 4, 4) gives "2 / 4", "3 / 4", "4 / 4".
std::vector<std::string> Labels(int from, int to, int total) {
    std::vector<std::string> l;
    for (int k = from; k <= to; ++k) l.push_back(std::to_string(k) + " / " + std::to_string(total));
    return l;
}
// The title page counts as page 1 but shows no label, so the expected list starts with an empty
// string and the numbers start at 2.
std::vector<std::string> Document(const std::vector<std::string>& labels) {
    std::vector<std::string> d{""};
    d.insert(d.end(), labels.begin(), labels.end());
    return d;
}

TEST(CompositeReport, OrderAndLabelsOfEveryKindOfReport) {
    struct TCase {
        const char* Name;
        TCompositeRequest Request;
        bool Answer;
        std::vector<int> TablePages;
        int Questions;
        std::vector<std::string> Expected;
    };
    // The total is the title, the table pages, the protocols and the charts: three axes with
    // tables give 1 + 5 + 3 + 3 = 12, and FFT with two charts gives 1 + 0 + 1 + 2 = 4. The cases
    // that never ask keep Answer true, so a table slipping in would change the labels.
    // Straightness lists 5 pages for the second and third axes, which would raise the total if
    // they were used.
    const std::vector<TCase> cases = {
        {"one chart, no table", {3, false, 1, true}, false, {}, 1, Document(Labels(2, 3, 3))},
        {"one chart, a two-page table", {3, false, 1, true}, true, {2}, 1, Document(Labels(2, 5, 5))},
        {"three-axis positioning, tables of 2 + 2 + 1 pages",
         {4, true, 3, false},
         true,
         {2, 2, 1},
         1,
         Document(Labels(2, 12, 12))},
        {"three-axis positioning, no table", {4, true, 3, false}, false, {}, 1, Document(Labels(2, 7, 7))},
        {"velocity never asks", {6, false, 1, true}, true, {2}, 0, Document(Labels(2, 3, 3))},
        {"MPS never asks", {14, false, 1, true}, true, {2}, 0, Document(Labels(2, 3, 3))},
        {"dynamic, one chart, never asks", {15, false, 1, true}, true, {2}, 0, Document(Labels(2, 3, 3))},
        {"FFT, two charts, never asks", {11, false, 2, false}, true, {2}, 0, Document(Labels(2, 4, 4))},
        {"dynamic, two charts, never asks", {15, false, 2, false}, true, {2}, 0, Document(Labels(2, 4, 4))},
        {"straightness while Positioning3D is set: one table",
         {7, true, 2, false},
         true,
         {1, 5, 5},
         1,
         Document(Labels(2, 5, 5))},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TReportNumbering n;
        TRecordedPieces pieces(n, c.Request);
        pieces.Answer = c.Answer;
        // An empty list keeps the default counts, which go unread because those cases answer no.
        if (!c.TablePages.empty()) pieces.TablePages = c.TablePages;
        EXPECT_TRUE(RunCompositeReport(n, c.Request, pieces));
        EXPECT_EQ(pieces.Questions, c.Questions);
        EXPECT_TRUE(pieces.Shown);
        EXPECT_EQ(pieces.Document, c.Expected);
        EXPECT_FALSE(n.CompositeReportActive);
    }
}

// Without tables the report is the title and three protocol and chart pairs, 1 + 3 * 2 = 7 pages.
TEST(CompositeReport, ThreeProtocolsAlternateWithTheCharts) {
    TReportNumbering n;
    const TCompositeRequest r{4, true, 3, false};
    TRecordedPieces pieces(n, r);
    pieces.Answer = false;
    ASSERT_TRUE(RunCompositeReport(n, r, pieces));
    // Protocols on the even pages, charts on the odd ones.
    EXPECT_EQ(pieces.Document, Document(Labels(2, 7, 7)));
}

TEST(CompositeReport, AFailingPieceEndsTheReportWithNothingShown) {
    for (const char* failing : {"table", "title", "protocol", "chart", "throw chart", "join"}) {
        SCOPED_TRACE(failing);
        TReportNumbering n;
        const TCompositeRequest r{4, true, 3, false};
        // Answer keeps its default of true, so the tables are really rendered and the "table"
        // failure is reached.
        TRecordedPieces pieces(n, r);
        pieces.FailingPiece = failing;
        EXPECT_FALSE(RunCompositeReport(n, r, pieces));
        EXPECT_FALSE(pieces.Shown);
        EXPECT_TRUE(pieces.Document.empty() || std::string(failing) == "join");
        // The flag must be cleared on the exception paths as well, or a later table would still be
        // numbered as part of a composite report.
        EXPECT_FALSE(n.CompositeReportActive);
    }
}

using CompositeDrivers = FormsFixture;

TEST_F(CompositeDrivers, ChartArraysOfDifferentLengthsEndTheReportBeforeAnything) {
    // Two null charts: the first two calls fail on a list of one entry against two, and the third
    // has matching lengths but no chart to print.
    const std::vector<TCustomChart*> charts(2, nullptr);
    EXPECT_FALSE(drivers_->PrintMeasurementReportCharts(TReportOutput::Preview, charts, {"a"}, {"", ""}));
    EXPECT_FALSE(drivers_->PrintMeasurementReportCharts(TReportOutput::Preview, charts, {"a", "b"}, {""}));
    // Without charts to print there is no report either.
    EXPECT_FALSE(drivers_->PrintMeasurementReportCharts(TReportOutput::Preview, charts, {"a", "b"}, {"", ""}));
    // The refusals are silent: no failure message reaches the dialogs.
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx::test
