// Page-text search: texts drawn on recorded pages found with and without
// match case, Polish letters in wide and single-byte records, no match
// across two records, an empty text never, and text records whose string
// lies outside the record skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "page_fixtures.h"
#include "reports/engine/rp_pagesearch.h"

namespace qmx {
namespace {

using test::MakePage;

void U32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An EMF image from the record layouts: header, one text-output record
// (type 83 single-byte or 84 wide) with the given string bytes, end record.
// nChars and offString may be overridden to point outside the record.
std::vector<uint8_t> TextEmf(uint32_t type, const std::string& raw, uint32_t nChars, uint32_t offString = 76) {
    std::vector<uint8_t> b;
    U32(b, 1);
    U32(b, 88);
    for (int32_t v : {0, 0, 100, 100, 0, 0, 2000, 2000}) U32(b, static_cast<uint32_t>(v));
    U32(b, 0x464D4520);
    U32(b, 0x10000);
    U32(b, 0);  // nBytes, patched
    U32(b, 3);
    U32(b, 0);  // handles, reserved
    U32(b, 0);
    U32(b, 0);
    U32(b, 0);
    for (int32_t v : {800, 600, 210, 297}) U32(b, static_cast<uint32_t>(v));
    const size_t rec = b.size();
    U32(b, type);
    U32(b, 0);  // size, patched
    for (int i = 0; i < 4; ++i) U32(b, 0);  // bounds
    U32(b, 1);  // graphics mode
    U32(b, 0);
    U32(b, 0);  // scales
    U32(b, 10);
    U32(b, 20);  // reference point
    U32(b, nChars);
    U32(b, offString);
    U32(b, 0);
    for (int i = 0; i < 4; ++i) U32(b, 0);
    U32(b, 0);  // offDx
    b.insert(b.end(), raw.begin(), raw.end());
    while ((b.size() - rec) % 4) b.push_back(0);
    const uint32_t recSize = static_cast<uint32_t>(b.size() - rec);
    std::memcpy(&b[rec + 4], &recSize, 4);
    U32(b, 14);
    U32(b, 20);
    U32(b, 0);
    U32(b, 16);
    U32(b, 20);
    const uint32_t total = static_cast<uint32_t>(b.size());
    std::memcpy(&b[48], &total, 4);
    return b;
}

std::unique_ptr<TMetafile> FromBytes(const std::vector<uint8_t>& b) {
    auto m = std::make_unique<TMetafile>();
    m->SetBytes(b.data(), b.size());
    return m;
}

TEST(PageSearch, TextsOnARecordedPage) {
    auto page = MakePage({"Total", "To", "tal", "Odchyłka", "Oś X"});
    struct Case {
        const char* text;
        bool matchCase;
        bool found;
    } cases[] = {
        {"total", false, true},    {"total", true, false},     {"Total", true, true},     {"TOTAL", false, true},
        {"Tota", true, true},      {"Totals", false, false},   {"Total", false, true},    {"Odchyłka", true, true},
        {"odchyłka", false, true}, {"ODCHYŁKA", false, true},  {"odchyłka", true, false}, {"oś", false, true},
        {"Oś X", true, true},      {"Odchylka", false, false}, {"", false, false},        {"", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageContainsText(c.text, *page, c.matchCase), c.found) << c.text << " " << c.matchCase;
}

TEST(PageSearch, NoMatchAcrossTwoRecords) {
    auto page = MakePage({"To", "tal"});
    EXPECT_FALSE(PageContainsText("Total", *page, false));
    EXPECT_FALSE(PageContainsText("Total", *page, true));
    EXPECT_TRUE(PageContainsText("tal", *page, true));
}

TEST(PageSearch, SingleByteAndWideRecords) {
    // "Oś" in the Central European code page: 'O', 0x9C.
    const auto ansi = FromBytes(TextEmf(83, "O\x9c", 2));
    EXPECT_TRUE(PageContainsText("Oś", *ansi, true));
    EXPECT_TRUE(PageContainsText("OŚ", *ansi, false));
    EXPECT_FALSE(PageContainsText("Os", *ansi, false));
    // "Ł" (U+0141) wide: found as typed, not as its low byte.
    const auto wide = FromBytes(TextEmf(84, std::string("A\0\x41\x01", 4), 2));
    EXPECT_TRUE(PageContainsText("AŁ", *wide, true));
    EXPECT_TRUE(PageContainsText("ał", *wide, false));
    EXPECT_FALSE(PageContainsText("AA", *wide, false));
}

TEST(PageSearch, StringsOutsideTheRecordAreSkipped) {
    struct Case {
        uint32_t type, nChars, offString;
    } cases[] = {
        {83, 5, 76},  // one character too many
        {84, 3, 76},  // 6 bytes in a 4-byte string
        {83, 0xFFFFFFFFu, 76}, {84, 0x80000000u, 76}, {83, 4, 0xFFFFFFF0u},  // offset past the end
        {83, 4, 200},
    };
    for (const Case& c : cases) {
        const auto m = FromBytes(TextEmf(c.type, "Tota", c.nChars, c.offString));
        EXPECT_FALSE(PageContainsText("T", *m, false)) << c.type << " " << c.nChars << " " << c.offString;
    }
    EXPECT_TRUE(PageContainsText("Tota", *FromBytes(TextEmf(83, "Tota", 4)), true));
}

TEST(PageSearch, PagesWithoutTextOrPicture) {
    TMetafile empty;
    EXPECT_FALSE(PageContainsText("x", empty, false));
    auto lines = MakePage({});
    EXPECT_FALSE(PageContainsText("x", *lines, false));
}

}  // namespace
}  // namespace qmx
