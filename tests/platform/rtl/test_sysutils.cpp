// Number, text and date services. The formatting table is checked against the
// same calls compiled with Free Pascal (tests/platform/fpc/formatoracle.pas),
// which follows the runtime these services re-create; rows where Free Pascal is
// known to go its own way carry the runtime's text and the reason.
#include "platform/rtl/sysutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <memory>
#include <unistd.h>

#include "test_util/fpc_format_oracle.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// Writes the double's 64 bits as 16 hex digits, highest first, so a value reaches the oracle with
// no decimal rounding on the way and -0.0 stays distinct from 0.0. For example 1.5 becomes
// 3ff8000000000000, the text the "1,5" reading row expects.
std::string BitsSysutils(double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(u));
    return buf;
}

// Built on the first call and then shared by the row builders. Tests that need other separators
// change their own copy of Invariant() and leave this one as it is.
const TFormatSettings& Inv() {
    static const TFormatSettings s = TFormatSettings::Invariant();
    return s;
}

// One comparison, complete once a builder returns: our result is computed while the row is made,
// so building the table already runs the services under test.
struct Row {
    std::string input;  // one line for the oracle
    std::string ours;  // our result
    // Whether a value is present, not what it holds, picks the check: a row with an override must
    // equal it, a row without one must equal the oracle's answer.
    std::optional<std::string> runtime;  // the runtime's text where Free Pascal differs
    std::string why;
};

// The request is the kind, the mask and the value's bits joined by tabs on one line, so a mask
// that held a tab or a line break would change the shape of the request.
Row FF(const std::string& mask, double v, std::optional<std::string> rt = {}, std::string why = {}) {
    return {"FF\t" + mask + "\t" + BitsSysutils(v), FormatFloat(mask, v, Inv()), std::move(rt), std::move(why)};
}

// The oracle receives the format letter itself while our call needs the enum value. Letters other
// than G, E and F fall through to ffNumber, so a mistyped letter would still give a row, with our
// side formatted as a number.
Row FSF(double v, char f, int prec, int digits, std::optional<std::string> rt = {}, std::string why = {}) {
    const TFloatFormat ff = f == 'G' ? TFloatFormat::ffGeneral
        : f == 'E'                   ? TFloatFormat::ffExponent
        : f == 'F'                   ? TFloatFormat::ffFixed
                                     : TFloatFormat::ffNumber;
    return {"FSF\t" + BitsSysutils(v) + "\t" + f + "\t" + std::to_string(prec) + "\t" + std::to_string(digits),
            FloatToStrF(v, ff, prec, digits, Inv()), std::move(rt), std::move(why)};
}

Row FS(double v, std::optional<std::string> rt = {}, std::string why = {}) {
    return {"FS\t" + BitsSysutils(v), FloatToStr(v, Inv()), std::move(rt), std::move(why)};
}

// Each argument travels with a tag for its kind, so the oracle can tell the integer 1 from the
// double 1.0. The arguments {4, 1.5} add the fields i:4 and f:3ff8000000000000 after the format
// text.
Row FMT(const std::string& fmt, const std::vector<TVarRec>& args, std::optional<std::string> rt = {},
        std::string why = {}) {
    std::string input = "FMT\t" + fmt;
    for (const TVarRec& a : args) {
        switch (a.kind()) {
            case TVarRec::Kind::Int: input += "\ti:" + std::to_string(a.asInt()); break;
            case TVarRec::Kind::Float: input += "\tf:" + BitsSysutils(a.asFloat()); break;
            case TVarRec::Kind::String: input += "\ts:" + a.asString(); break;
        }
    }
    std::string ours;
    // A conversion error becomes the text "ERR", so a refused format is compared like an ordinary
    // result; the "%z" row expects exactly that. Other exception types are not caught here and
    // leave Table() before a single row is compared.
    try {
        ours = Format(fmt, args, Inv());
    } catch (const EConvertError&) {
        ours = "ERR";
    }
    return {input, ours, std::move(rt), std::move(why)};
}

// Takes no override, so the rounding rows have to agree with the oracle.
Row RND(double v) { return {"RND\t" + BitsSysutils(v), std::to_string(Round(v)), {}, {}}; }

// A successful reading is compared by its bits, so an error in the last binary digit shows even
// where the printed decimals would look alike. The condition is evaluated before the chosen
// branch, so BitsSysutils sees the parsed v and not the initial 0.
Row SF(const std::string& text, std::optional<std::string> rt = {}, std::string why = {}) {
    double v = 0;
    return {"SF\t" + text, TryStrToFloat(text, v, Inv()) ? BitsSysutils(v) : "ERR", std::move(rt), std::move(why)};
}

// The value is a signed 64-bit integer, which is why the table reads 9223372036854775807, the
// largest one, next to 9223372036854775808, one too many, and also the smallest,
// -9223372036854775808.
Row SI(const std::string& text, std::optional<std::string> rt = {}, std::string why = {}) {
    int64_t v = 0;
    return {"SI\t" + text, TryStrToInt(text, v) ? std::to_string(v) : "ERR", std::move(rt), std::move(why)};
}

// The oracle is given the seven calendar fields, while our side formats the sum of day count and
// day fraction: 1 Jan 1900 at 12:00 is 2 + 0.5 = 2.5.
Row FDT(const std::string& fmt, int y, int mo, int d, int h, int n, int s, int z) {
    const TDateTime dt = EncodeDate(y, mo, d) + EncodeTime(h, n, s, z);
    // Seven fields of a tab and at most 11 characters for a 32-bit int take 84 bytes, 85 with the
    // terminator, so the text cannot be cut short. Another field would still fit, but the sum
    // should be redone when fields are added.
    char args[96];
    std::snprintf(args, sizeof args, "\t%d\t%d\t%d\t%d\t%d\t%d\t%d", y, mo, d, h, n, s, z);
    return {"FDT\t" + fmt + args, FormatDateTime(fmt, dt, Inv()), {}, {}};
}

std::vector<Row> Table() {
    // Rounding comes before the choice of section. -0.0004 under "#,##0.###" rounds to 0.000 and
    // prints "0", and -0.001 under "0.00;(0.00);zero" prints "zero" rather than "(0.00)".
    const std::string zeroNoSign = "a value that rounds to zero takes the zero section and no minus sign";
    return {
        // FormatFloat masks
        FF("0.000", 1.2345),
        FF("0.000", -1.2345),
        FF("#,##0.###", 1234567.8915),
        FF("#,##0.###", 0.5),
        FF("#,##0.00", 123),
        FF("#,##0", -1234567),
        FF("##0.## %", 12.345),
        FF("##0.## %", 0),
        FF("0.00;(0.00);zero", -1.5),
        FF("0.00;(0.00);zero", 0),
        FF("0.00;(0.00);zero", 2.5),
        FF("0.00;;zero", -1.5, "-1.50", "an empty negative section means the positive one with a minus sign"),
        FF("#0.0#;-#0.0#", -3.14159),
        FF("0.00", -0.0),
        FF("0.000E+00", 12345.678),
        FF("0.0e-0", 0.00012),
        FF("0.00E+00", -0.0001234),
        FF("0.0E+00", 9.96),
        FF("##.##E-00", 1234),
        FF("#.##E+0", 1234),
        FF(".00E+0", 1234),
        FF("0.###E+0", 0),
        FF("0.000E+00", -0.0),
        FF("\"x\"0.0'y'", 1.25),
        FF("\"$\"0.00", -5),
        FF("x#,##0.0y", -1234.56),
        FF("##0.0 \"mm\"", -0.25),
        FF("#", 0),
        FF("#", 1234.5),
        FF("#.##", 0.5),
        FF("0.", 1),
        FF("0.##", 1),
        FF("abc", 5),
        FF("0.0.0", 1.25),
        FF("00.00,0", 1234.5),
        FF("0,000", 1234567),
        FF("#,#", 1234567.5),
        FF("00000", -12),
        FF("0000.0000", -3.14159),
        FF("0", 2.5),
        FF("0", 0.5),
        FF("#0.00", 0.005),
        FF("0.0;-0.0;\"-\"", 0),
        FF("", 1.5),
        FF("", 0.00001, "1E-5", "general format below 1E-4 is scientific"),
        FF("#,##0.00", 1e20),
        FF(";;", -2),
        // Doubles are rounded once from their own digits: 1.005 is 1.00499999999999989...
        FF("0.00", 1.005),
        FF("0.00", 2.675),
        FF("0.00", -0.001, "0.00", zeroNoSign),
        FF("0", -0.4, "0", zeroNoSign),
        FF("0.00;(0.00);zero", -0.001, "zero", zeroNoSign),
        FF("#,##0.###", -0.0004, "0", zeroNoSign),
        FF("0.0;", -2, "-2.0", "an empty negative section means the positive one with a minus sign"),

        // FloatToStrF / FloatToStr
        FSF(1234.5, 'E', 4, 2),
        FSF(1234.5, 'G', 4, 2),
        FSF(12345.5, 'G', 4, 2, "1.235E04", "Digits is the minimum exponent length in general format too"),
        FSF(0.00001, 'G', 15, 3, "1E-005", "general format below 1E-4 is scientific"),
        FSF(-0.001, 'F', 15, 2),
        FSF(1234567.891, 'N', 15, 2),
        FSF(-1234567.891, 'N', 15, 0),
        FSF(2.5, 'F', 15, 0),
        FSF(0.125, 'F', 15, 2),
        FSF(-0.0, 'F', 15, 2),
        FSF(0, 'E', 15, 2),
        FSF(-123.456, 'E', 6, 0),
        FSF(1e-10, 'E', 3, 4),
        FSF(99.995, 'F', 15, 2),
        FSF(0.1, 'F', 15, 18, "0.100000000000000000", "precision limits the significant digits; the rest are zeros"),
        FSF(123.456, 'G', 2, 0),
        FSF(1.23456, 'F', 3, 4, "1.2300", "precision limits the significant digits; the rest are zeros"),
        FSF(1e20, 'F', 15, 2, "1E20", "more integer digits than the precision: scientific form"),
        FSF(1.005, 'F', 15, 2, "1.00", "one rounding from the double's own digits (1.00499999999999989)"),
        FSF(2.675, 'F', 15, 2, "2.67", "one rounding from the double's own digits (2.67499999999999982)"),
        FS(0.1),
        FS(0.0001),
        FS(1e15),
        FS(1e14),
        FS(123456789012345678.0),
        FS(-0.0),
        FS(2.675),
        FS(1.5e-7),
        FS(1e100),
        FS(1.0 / 3),
        FS(-2.0 / 3),
        FS(1e-300),
        FS(123.456),
        FS(0.00001, "1E-5", "general format below 1E-4 is scientific"),
        FS(INFINITY, "INF", "the runtime's spelling of special values"),
        FS(-INFINITY, "-INF", "the runtime's spelling"),
        FS(NAN, "NAN", "the runtime's spelling of special values"),

        // Format
        FMT("%s|%d|%5d|%-5d|%.3d", {"ab", 12, -7, 7, -5}),
        FMT("%f|%.3f|%8.2f|%-8.1f|", {1.5, 2.0005, -3.14159, 2.25}),
        FMT("%x|%.4x|%X", {255, 10, -1}),
        FMT("%g|%.3g", {1234.5, 3.14159}),
        FMT("%n|%.0n", {1234567.891, -1234.5}),
        FMT("%u", {-1}),
        FMT("%d", {1.5}),
        FMT("%f", {1}),
        FMT("%s", {1}),
        FMT("%1:s %0:s %s", {"a", "b"}),
        FMT("%5.2s|%-4s|", {"abcdef", "x"}),
        FMT("%%|%d", {3}),
        FMT("%*d|%-*.*f", {4, 2, 7, 2, 1.5}),
        FMT("%d", {}),
        FMT("%d", {12345678901LL}),
        FMT("%x", {-12345678901LL}),
        FMT("%.1f|%.0f|%.0f", {-0.04, 0.5, -0.5}),
        FMT("%.20f", {0.1}),
        FMT("%m|%m", {12.5, -12.5}),
        FMT("Value: %.4f mm", {0.00015}),
        FMT("%e", {1234.5}, "1.23450000000000E+003", "%e uses 15 significant digits"),
        FMT("%g", {0.00001}, "1E-005", "general format below 1E-4 is scientific, three exponent digits"),
        FMT("%g", {1e20}, "1E020", "%g pads the exponent to three digits like %e"),
        FMT("%.2f", {1e20}, "1E20", "more integer digits than 18: scientific form"),
        FMT("%z", {1}, "ERR", "an unknown conversion is an error"),

        // Round: banker's rounding
        RND(0.5),
        RND(1.5),
        RND(2.5),
        RND(-2.5),
        RND(-0.5),
        RND(2.5000001),
        RND(1e15),
        RND(-3.5),

        // Reading numbers
        SF("1.5"),
        SF(" 1.5"),
        SF("1.5 "),
        SF("1e3"),
        SF("-.5"),
        SF("+2."),
        SF(""),
        SF("abc"),
        SF("1.2.3"),
        SF("1,234.5"),
        SF("$10"),
        SF("1E"),
        SF("1.5e+2"),
        SF("0.1"),
        SF("-1.7976931348623157e308"),
        SF("1,5", "3ff8000000000000", "readers take ',' as well as '.' for the decimal separator"),
        SF("inf", "ERR", "infinity is no reading of a number"),
        SI("12"),
        SI(" -12"),
        SI("12 "),
        SI("$1F"),
        SI("0x1F"),
        SI("0X1f"),
        SI("+7"),
        SI(""),
        SI("$"),
        SI("9223372036854775807"),
        SI("9223372036854775808"),
        SI("-9223372036854775808"),
        SI("-$10"),
        SI("1.0"),
        SI("&17", "ERR", "octal prefix is Free Pascal's own"),
        SI("%101", "ERR", "binary prefix is Free Pascal's own"),

        // FormatDateTime
        FDT("yyyy-mm-dd hh:nn:ss.zzz", 2024, 3, 5, 7, 8, 9, 45),
        FDT("yy/m/d h:n:s.z", 2024, 3, 5, 7, 8, 9, 45),
        FDT("ddd dddd mmm mmmm", 2024, 3, 5, 7, 8, 9, 45),
        FDT("hh:mm am/pm", 2024, 3, 5, 17, 8, 9, 45),
        FDT("h:mm AM/PM|a/p|ampm", 2024, 3, 5, 0, 8, 9, 45),
        FDT("h:mm AM/PM|A/P", 2024, 3, 5, 12, 0, 0, 0),
        FDT("\"Day\" d 'of' mmmm", 2024, 3, 5, 0, 8, 9, 45),
        FDT("c", 2024, 3, 5, 0, 0, 0, 0),
        FDT("c", 2024, 3, 5, 13, 0, 0, 0),
        FDT("ddddd|dddddd|t|tt", 1999, 12, 31, 23, 59, 59, 999),
        FDT("YYYY MM DD HH NN SS", 1899, 12, 30, 0, 0, 0, 0),
        FDT("y|yyy|mmmmm|zz|hhh", 2005, 1, 2, 3, 4, 5, 6),
        FDT("dd/mm/yyyy", 1600, 2, 29, 12, 0, 0, 0),
        FDT("dd/mm/yyyy hh:nn", 1, 1, 1, 0, 0, 0, 0),
        FDT("dd/mm/yyyy dddd", 9999, 12, 31, 0, 0, 0, 0),
        FDT("d mmm yyyy dddd", 2000, 2, 29, 6, 30, 0, 0),
    };
}

class FormatOracle : public ::testing::Test {
protected:
    // Created once for the suite and shared, so the reference formatter is not set up again for
    // every test in the fixture.
    static void SetUpTestSuite() { oracle_ = std::make_unique<test::TFpcFormatOracle>(QMX_FPC, QMX_SOURCE_DIR); }
    // Releases the helper when the suite ends instead of leaving it to static destruction at
    // process exit.
    static void TearDownTestSuite() { oracle_.reset(); }
    // Sends the requests in one run, in table order. The answers carry no key back to their rows
    // and are matched by index alone, so this order must be kept.
    static std::vector<std::string> RunOracle(const std::vector<Row>& rows) {
        std::vector<std::string> lines;
        for (const Row& r : rows) lines.push_back(r.input);
        return oracle_->Run(lines);
    }
    static inline std::unique_ptr<test::TFpcFormatOracle> oracle_;
};

TEST_F(FormatOracle, EveryRowMatchesTheReferenceFormatter) {
    // Checked before the oracle is asked for anything: a machine without Free Pascal reports a
    // skip, not a failure.
    if (!oracle_->Available()) GTEST_SKIP() << "Free Pascal is not available to build the reference formatter";
    const std::vector<Row> rows = Table();
    const std::vector<std::string> reference = RunOracle(rows);
    // An assertion rather than an expectation, because the loop below indexes reference with the
    // row number and would read past its end if answers were missing.
    ASSERT_EQ(reference.size(), rows.size());
    int differing = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        // An overridden row gets two checks: our text must equal the override, and the oracle must
        // still disagree with it. An override that has become needless therefore fails the test
        // instead of hiding a row from the comparison.
        if (r.runtime) {
            // Free Pascal differs here; the runtime's text decides.
            EXPECT_EQ(r.ours, *r.runtime) << r.input << " (" << r.why << ")";
            EXPECT_NE(reference[i], *r.runtime) << r.input << ": the reference now agrees; drop the exception";
            ++differing;
        } else {
            EXPECT_EQ(r.ours, reference[i]) << r.input;
        }
    }
    // Keeps the overrides a minority, so the table remains mainly a comparison with the oracle.
    // The division is an integer one and the bound is strict: with 100 rows, 24 overrides pass and
    // 25 fail.
    EXPECT_LT(differing, static_cast<int>(rows.size()) / 4);
}

// ---- hand-checked behaviour -----------------------------------------------------

TEST(Rounding, RoundIsBankersAndTruncIntFracKeepTheSign) {
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2 and 3.5 gives 4. The last two
    // entries are no ties and go to the nearest integer.
    const struct {
        double x;
        int64_t r;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999999, 2}, {-2.6, -3}};
    for (const auto& c : cases) EXPECT_EQ(Round(c.x), c.r) << c.x;
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trunc(2.7), 2);
    // Int drops the fraction towards zero and Frac keeps the sign of its argument, so the two
    // parts add up to the value again: -2.0 + -0.75 = -2.75.
    EXPECT_DOUBLE_EQ(Int(-2.75), -2.0);
    EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
    EXPECT_DOUBLE_EQ(Frac(2.75), 0.75);
    EXPECT_THROW(Round(NAN), EInvalidOperation);
    // 1e19 is beyond the largest 64-bit integer, about 9.22e18, and has to raise instead of
    // yielding a wrapped number.
    EXPECT_THROW(Trunc(1e19), EInvalidOperation);
}

TEST(Numbers, SeparatorsOfTheSettingsAreUsedAndReadersTakeBoth) {
    TFormatSettings pl = TFormatSettings::Invariant();
    pl.DecimalSeparator = ',';
    pl.ThousandSeparator = ' ';
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, pl), "1 234 567,89");
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffNumber, 15, 1, pl), "1 234,5");
    EXPECT_EQ(FloatToStr(0.25, pl), "0,25");
    EXPECT_EQ(Format("%.2f", {3.14159}, pl), "3,14");
    EXPECT_DOUBLE_EQ(StrToFloat("2,5", pl), 2.5);
    EXPECT_DOUBLE_EQ(StrToFloat("2.5", pl), 2.5);
    // Either separator is accepted, but just once in a number: the second ',' makes the text
    // invalid and the default comes back.
    EXPECT_DOUBLE_EQ(StrToFloatDef("2,5,0", -1, pl), -1);
    EXPECT_THROW(StrToFloat("x", pl), EConvertError);
    EXPECT_THROW(StrToInt("12a"), EConvertError);
    EXPECT_EQ(StrToIntDef("", 7), 7);
    // The second argument is a minimum number of digits, so the two digits of AB are padded with
    // zeros to four.
    EXPECT_EQ(IntToHex(0xAB, 4), "00AB");
    EXPECT_EQ(IntToStr(-42), "-42");
}

TEST(Numbers, FormatCountsCharactersOfUtf8Text) {
    // Width counts characters, not bytes. This text has 3 characters in 5 UTF-8 bytes, so a byte
    // count would find the width already filled and add no spaces.
    EXPECT_EQ(Format("[%5s]", {"ółw"}), "[  ółw]");
    // Precision counts characters as well: the two kept here take 4 bytes, and cutting after 2
    // bytes would leave just the first letter.
    EXPECT_EQ(Format("[%.2s]", {"żółw"}), "[żó]");
    EXPECT_THROW(Format("%d %d", {1}), EConvertError);
    EXPECT_THROW(Format("abc %", {}), EConvertError);
}

TEST(Numbers, FormatDoesNotDependOnTheProcessLocaleForReading) {
    // strtod would read ',' under a locale with a decimal comma; our reader does not use it.
    double v = 0;
    ASSERT_TRUE(TryStrToFloat("1.25e-3", v, TFormatSettings::Invariant()));
    EXPECT_DOUBLE_EQ(v, 1.25e-3);
}

TEST(Text, TrimCaseAndComparison) {
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(UpperCase("abcŁz"), "ABCŁZ");
    // Case conversion changes ASCII letters and leaves the bytes of others alone, so the Ł stays a
    // capital here.
    EXPECT_EQ(LowerCase("ABCŁZ"), "abcŁz");
    EXPECT_TRUE(SameText("Options", "OPTIONS"));
    EXPECT_FALSE(SameText("Option", "Options"));
    // The sign depends on ignoring case: compared by raw bytes, 'a' (97) would sort after 'A' (65)
    // and the result would be positive.
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    // When one text is the beginning of the other, the shorter one sorts first.
    EXPECT_LT(CompareText("ab", "ABC"), 0);
    EXPECT_EQ(CompareText("", ""), 0);
}

TEST(Dates, DayCountsEncodeAndDecode) {
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2 and earlier dates have negative
    // counts.
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_DOUBLE_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    TDateTime t;
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, t));
    // A century year is a leap year only if 400 divides it, which holds for 2000 but not for 1900.
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, t));
    int y, m, d, h, n, s, ms;
    for (int year : {1, 1600, 1899, 1900, 1999, 2000, 2024, 9999}) {
        for (int month : {1, 2, 12}) {
            // 28 is valid in February of every year in the list, leap or not, and 31 suits both
            // January and December.
            const int day = month == 2 ? 28 : 31;
            DecodeDate(EncodeDate(year, month, day), y, m, d);
            // Packs the date into one number so a single comparison covers all three fields: 28
            // February 2024 becomes 20240228.
            EXPECT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day);
        }
    }
    // A negative count's time is its absolute fraction: -1.25 is 29 Dec 1899, 06:00.
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
    EXPECT_EQ(h, 6);
    // Milliseconds are rounded; 23:59:59.9996 becomes midnight of the next day.
    const TDateTime late = EncodeDate(2024, 12, 31) + (86400000 - 0.4) / 86400000.0;
    // The time is 86399999.6 ms into the day, which rounds to 86400000, a whole day. DecodeDate
    // and DecodeTime must both carry it; if just the time did, the result would be midnight at the
    // start of 31 December, a day too early.
    DecodeDate(late, y, m, d);
    DecodeTime(late, h, n, s, ms);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20250101);
    EXPECT_EQ(h + n + s + ms, 0);
    // Days are numbered from Sunday = 1, so Tuesday is 3 and Saturday is 7.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3);  // Tuesday
    EXPECT_EQ(DayOfWeek(0), 7);  // 30 Dec 1899 was a Saturday
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(2100));
}

TEST(Dates, SeparatorsAndNamesComeFromTheSettings) {
    TFormatSettings pl = TFormatSettings::Invariant();
    // '/' and ':' in a format stand for the separators of the settings and are not copied
    // literally, so "dd/mm/yyyy" prints 05.03.2024 and "hh:nn:ss" prints 14-07-03.
    pl.DateSeparator = '.';
    pl.TimeSeparator = '-';
    pl.ShortDateFormat = "dd/mm/yyyy";
    // The month table counts from zero, so index 2 is March.
    pl.LongMonthNames[2] = "marzec";
    const TDateTime dt = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 3, 0);
    // "ddddd" expands to ShortDateFormat, which is then formatted in its turn with the '.'
    // separator.
    EXPECT_EQ(FormatDateTime("ddddd hh:nn:ss", dt, pl), "05.03.2024 14-07-03");
    EXPECT_EQ(FormatDateTime("d mmmm", dt, pl), "5 marzec");
    EXPECT_EQ(DateToStr(dt, pl), "05.03.2024");
    EXPECT_EQ(TimeToStr(dt, pl), "14-07-03");
    // Incomplete name tables fall back to English rather than failing.
    TFormatSettings bare = TFormatSettings::Invariant();
    bare.LongDayNames.clear();
    EXPECT_EQ(FormatDateTime("dddd", dt, bare), "Tuesday");
}

TEST(Dates, NowIsTheLocalWallClock) {
    const TDateTime now = Now();
    const time_t t = time(nullptr);
    tm local{};
    localtime_r(&t, &local);
    int y, m, d;
    DecodeDate(now, y, m, d);
    EXPECT_EQ(y, local.tm_year + 1900);
    // The fraction of a day times 86400 gives seconds since midnight, 0.5 being 43200 or 12:00.
    // The 5 seconds of tolerance cover the two separate clock readings.
    EXPECT_NEAR(Frac(now) * 86400, local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 5);
}

TEST(Settings, InvariantAndLocaleSettings) {
    const TFormatSettings inv = TFormatSettings::Invariant();
    EXPECT_EQ(inv.DecimalSeparator, '.');
    EXPECT_EQ(inv.LongMonthNames.size(), 12u);
    EXPECT_EQ(inv.ShortDayNames.size(), 7u);
    // The C locale reads as the invariant separators.
    const TFormatSettings c = TFormatSettings::FromLocale("C");
    EXPECT_EQ(c.DecimalSeparator, '.');
    // The C locale itself defines an empty thousands separator, so the ',' has to be filled in by
    // FromLocale.
    EXPECT_EQ(c.ThousandSeparator, ',');
    EXPECT_EQ(c.LongMonthNames[0], "January");
    // An unknown locale falls back to the invariant settings.
    EXPECT_EQ(TFormatSettings::FromLocale("xx_NOWHERE.UTF-8").DecimalSeparator, '.');
    // Reading the locale leaves the process's C locale alone.
    const std::string before = setlocale(LC_ALL, nullptr);
    (void)TFormatSettings::FromLocale();
    // The earlier name was copied into a string because the storage setlocale returns may be
    // overwritten by a later call. A null argument queries the locale without changing it.
    EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
    // Compares addresses, not contents: repeated calls must return the same object.
    EXPECT_EQ(&LocaleFormatSettings(), &LocaleFormatSettings());
}

}  // namespace
}  // namespace qmx
