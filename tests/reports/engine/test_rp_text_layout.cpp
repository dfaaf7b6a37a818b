// Line breaking of the text controls with the report's measurement of the
// layout tests: every character 7 pixels, a text 7 × characters + 1 wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/engine/rp_text_layout.h"

namespace qmx {
namespace {

int Utf8Chars(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::vector<std::string> Break(const std::string& text, int width, TRpLineBreakOptions o = {}) {
    std::vector<std::string> lines;
    RpBreakText(
        text, width, o, [](const std::string& t) { return 7 * Utf8Chars(t) + 1; }, lines);
    return lines;
}

struct BreakCase {
    const char* name;
    std::string text;
    int width;
    TRpLineBreakOptions options;
    std::vector<std::string> lines;
};

TEST(RpBreakText, LinesFitTheWidth) {
    // Widths: "aaa " 29, "aaa bbb " 57, "aaa bbb ccc" 78, "well-" 36,
    // "well-known" 71, "abcdef" 43, "abcdefg" 50, "zażółć " 50.
    const TRpLineBreakOptions words{}, noWrap{false, false, BreakOnSpaces}, anywhere{false, true, BreakAnywhere},
        autoSize{true, true, BreakOnSpaces};
    const BreakCase cases[] = {
        // The space after the second word stays at the end of its line.
        {"three words, two fit", "aaa bbb ccc", 60, words, {"aaa bbb ", "ccc"}},
        {"all fit", "aaa bbb ccc", 78, words, {"aaa bbb ccc"}},
        {"after the hyphen", "well-known", 50, words, {"well-", "known"}},
        // Cut while the next character keeps the width below 50; the rest is
        // dropped, nothing wraps (the paragraph's end emits its empty line).
        {"word wider than the control", "abcdefghij", 50, words, {"abcdef", ""}},
        {"a long word after a short one", "ab abcdefghij", 50, words, {"ab ", "abcdefg", ""}},
        {"carriage return and line feed", "one\r\ntwo", 200, words, {"one", "two"}},
        {"empty paragraph", "one\r\rtwo", 200, words, {"one", "", "two"}},
        {"line feed alone is dropped", "one\ntwo", 200, words, {"onetwo"}},
        // The overflowing word is dropped and the unfinished last line too.
        {"word wrap off", "aaa bbb ccc", 60, noWrap, {"aaa bbb "}},
        {"word wrap off, the next words too", "aaa bbb ccc ddd", 60, noWrap, {"aaa bbb "}},
        {"word wrap off, all fit", "aaa bbb", 60, noWrap, {"aaa bbb"}},
        // Anywhere: a character goes on the next line once the width is exceeded.
        {"anywhere", "abcdefghij", 50, anywhere, {"abcdefg", "hij"}},
        {"anywhere, blank rest dropped", "abcdefg ", 50, anywhere, {"abcdefg"}},
        {"auto-size: paragraphs as they are", "abcdefghij\rx", 10, autoSize, {"abcdefghij", "x"}},
        // Characters, not bytes.
        {"Polish letters", "zażółć gęślą", 60, words, {"zażółć ", "gęślą"}},
        {"Polish word cut", "źźźźźźźźźź", 50, words, {"źźźźźź", ""}},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Break(c.text, c.width, c.options), c.lines);
    }
}

}  // namespace
}  // namespace qmx
