// Unicode upper- and lower-casing against Python's str.upper() and
// str.lower(), for every letter of the Latin, Greek, Cyrillic and
// Latin-extended blocks whose other case is one character (the cases a
// one-to-one mapping can follow).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/rtl/encoding.h"
#include "platform/rtl/sysutils.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

TEST(UpperCase, Examples) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Odchyłka", "ODCHYŁKA"}, {"oś", "OŚ"}, {"ąćęłńóśźż", "ĄĆĘŁŃÓŚŹŻ"}, {"total 12.5", "TOTAL 12.5"},
        {"straße", "STRAßE"},     {"", ""},     {"\xff\xc5x", "\xff\xc5X"},  // no UTF-8: bytes kept
    };
    for (const Case& c : cases) EXPECT_EQ(AnsiUpperCase(c.in), c.out) << c.in;
    EXPECT_EQ(WideUpperCase(u"żółw\xD800z"), u"ŻÓŁW\xD800Z");
    EXPECT_EQ(WideUpperCase(u"\U00010428"), u"\U00010400");  // a pair stays a pair
}

TEST(LowerCase, Examples) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ODCHYŁKA", "odchyłka"},     {"OŚ", "oś"}, {"ĄĆĘŁŃÓŚŹŻ", "ąćęłńóśźż"},
        {"TOTAL 12.5", "total 12.5"}, {"", ""},     {"\xff\xc5X", "\xff\xc5x"},  // no UTF-8: bytes kept
    };
    for (const Case& c : cases) EXPECT_EQ(AnsiLowerCase(c.in), c.out) << c.in;
    EXPECT_EQ(WideLowerCase(u"ŻÓŁW\xDC00Z"), u"żółw\xDC00z");
    EXPECT_EQ(WideLowerCase(u"\U00010400"), u"\U00010428");  // a pair stays a pair
}

// Every letter whose mapping is one character, as "code mapped" lines.
void ExpectAgreesWithPython(const char* method, std::string (*ours)(std::string_view)) {
    const std::string script = std::string(
                                   "import sys\n"
                                   "for r in ((0x20,0x250),(0x370,0x530),(0x1E00,0x1F00)):\n"
                                   "  for c in range(*r):\n"
                                   "    u=chr(c).") +
        method +
        "()\n"
        "    if len(u)==1: sys.stdout.write('%x %x\\n'%(c,ord(u)))\n";
    const auto r = test::RunCommandWithInput(std::string(QMX_PYTHON) + " -", script);
    ASSERT_EQ(r.ExitCode, 0);
    int checked = 0, differ = 0;
    std::string diffs;
    size_t pos = 0;
    while (pos < r.Out.size()) {
        unsigned c = 0, u = 0;
        if (std::sscanf(r.Out.c_str() + pos, "%x %x", &c, &u) != 2) break;
        pos = r.Out.find('\n', pos) + 1;
        std::string in;
        AppendUtf8(in, c);
        std::string want;
        AppendUtf8(want, u);
        ++checked;
        if (ours(in) != want) {
            ++differ;
            if (diffs.size() < 200) diffs += in + "->" + ours(in) + " (" + want + ") ";
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(differ, 0) << diffs;
}

TEST(UpperCase, AgreesWithPython) { ExpectAgreesWithPython("upper", AnsiUpperCase); }
TEST(LowerCase, AgreesWithPython) { ExpectAgreesWithPython("lower", AnsiLowerCase); }

}  // namespace
}  // namespace qmx
