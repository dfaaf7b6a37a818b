#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluation/text_rows.h"

namespace qmx {
namespace {

using TRow = TTextRows::TRow;

TRow NumberedRow(size_t i) { return {std::to_string(i), "a" + std::to_string(i), "b" + std::to_string(i)}; }

// Every row of the table as text.
std::vector<TRow> AllRows(const TTextRows& t) {
    std::vector<TRow> rows;
    for (size_t r = 0; r < t.size(); ++r) rows.push_back(t[r]);
    return rows;
}

// Header kept, rows from the maker, then the live steps of a run: rows set one
// by one (past the covered ones, or inside them), grown and cut.
TEST(TextRows, CoveredRowsReadLikeRowsSetOneByOne) {
    const TRow header{"No.", "X", "Y"};
    struct TCase {
        const char* what;
        void (*change)(TTextRows&);
        std::vector<TRow> expected;
    };
    const TCase cases[] = {
        {"covered rows", [](TTextRows&) {}, {header, NumberedRow(0), NumberedRow(1), NumberedRow(2)}},
        {"a row set past them",
         [](TTextRows& t) { t.Set(5, {"5", "", ""}); },
         {header, NumberedRow(0), NumberedRow(1), NumberedRow(2), TRow{}, TRow{"5", "", ""}}},
        {"a row set inside them",
         [](TTextRows& t) { t.Set(2, {"x", "y", "z"}); },
         {header, NumberedRow(0), TRow{"x", "y", "z"}, NumberedRow(2)}},
        {"grown: new rows empty",
         [](TTextRows& t) { t.resize(5); },
         {header, NumberedRow(0), NumberedRow(1), NumberedRow(2), TRow{}}},
        {"cut inside them", [](TTextRows& t) { t.resize(2); }, {header, NumberedRow(0)}},
        {"assigned again", [](TTextRows& t) { t.assign(2, {}); }, {TRow{}, TRow{}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTextRows t;
        t.assign(2, {});
        t.Set(0, header);
        t.Cover(1, 3, NumberedRow);
        c.change(t);
        EXPECT_EQ(AllRows(t), c.expected);
        EXPECT_EQ(t[t.size() + 10], TRow{});
    }
    // A redraw of no points: the header and one empty row, as the pages show.
    TTextRows empty;
    empty.assign(2, {});
    empty.Set(0, header);
    empty.Cover(1, 0, NumberedRow);
    EXPECT_EQ(AllRows(empty), (std::vector<TRow>{header, TRow{}}));
}

// A million rows are made only when read.
TEST(TextRows, AMillionCoveredRowsAreMadeOnlyWhenRead) {
    int made = 0;
    TTextRows t;
    t.assign(1, {"h", "", ""});
    t.Cover(1, 1'000'000, [&made](size_t i) {
        ++made;
        return NumberedRow(i);
    });
    EXPECT_EQ(t.size(), 1'000'001u);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(t[1'000'000], NumberedRow(999'999));
    EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace qmx
