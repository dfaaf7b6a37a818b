// The expression language's built-in functions, driven through compiled
// expressions: results and messages by case tables, the aggregates through
// accumulate passes and resets over a variable the test sets between passes,
// the library's entries as the builder reads them, and the numeric masks
// against Free Pascal's FormatFloat and Format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/sysutils.h"
#include "platform/rtl/threads.h"
#include "reports/engine/rp_evaluator.h"
#include "reports/engine/rp_functions.h"
#include "test_util/fpc_format_oracle.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using K = TRpEvKind;

// Variables whose values the test sets: each is compiled from a literal, and
// the literal's element takes the value (of any kind) in place.
class TValueEnvironment : public IRpEvEnvironment {
public:
    explicit TValueEnvironment(TRpExprContext& context) : context_(context) {}
    // Acquires nest: only the first one compiles the variables, and only the matching last Release
    // lets their evaluators go.
    void Acquire() override {
        if (count_++ == 0)
            for (auto& [name, v] : vars_) Compile(*v);
    }
    void Release() override {
        if (--count_ == 0)
            for (auto& [name, v] : vars_) v->Evaluator().Release();
    }
    // The shared variable object itself is returned, so a value written by Set later is seen by an
    // expression that was compiled before it.
    std::shared_ptr<TRpEvEmbeddedFunction> FindVariable(std::string_view name) override {
        for (auto& [n, v] : vars_)
            if (SameText(n, name)) return v;
        return nullptr;
    }
    // A new variable starts as the literal 0, which compiles to a queue with one constant element.
    // Overwriting that element's value, instead of compiling new text, lets a test supply values
    // that no literal can express, such as an error with a chosen message.
    void Set(const std::string& name, TRpEvResult value) {
        auto v = FindVariable(name);
        if (!v) {
            v = std::make_shared<TRpEvEmbeddedFunction>(context_, "0");
            vars_.emplace_back(name, v);
        }
        // An unprepared evaluator has no compiled element to write to, so it is compiled here
        // first.
        if (!v->Evaluator().Prepared()) Compile(*v);
        auto* constant = dynamic_cast<TRpEvElementConstant*>(&v->Evaluator().Queue()->Item(0));
        // A failed assertion leaves only this function; the calling test runs on with the old
        // value.
        ASSERT_NE(constant, nullptr);
        constant->Value = std::move(value);
    }

private:
    // The environment is set before compiling so that names in a variable's own expression would
    // resolve here too.
    void Compile(TRpEvEmbeddedFunction& v) {
        v.Evaluator().Environment = this;
        v.Evaluator().Compile(v.Expression());
    }
    TRpExprContext& context_;
    std::vector<std::pair<std::string, std::shared_ptr<TRpEvEmbeddedFunction>>> vars_;
    // Number of acquires not yet released; the variables are compiled on the step from 0 to 1 and
    // released on the step back to 0.
    int count_ = 0;
};

// "kind:text" of a value; errors as "error:message".
std::string Show(const TRpEvResult& r, const TFormatSettings& fs) {
    // The message follows the colon directly, so a bare "error:" in the tables below means an
    // error whose message is empty, not an unchecked one.
    if (r.Kind == K::evError) return "error:" + r.Text;
    return std::string(KindName(r.Kind)) + ":" + ResultToText(r, fs);
}

class Functions : public ::testing::Test {
protected:
    // Derived fixtures change the code page or the locale through these parameters; everything
    // else stays the same for them.
    explicit Functions(std::string_view codePage = kDefaultAnsiCodePage,
                       TFormatSettings settings = TFormatSettings::Invariant()) {
        // The functions are installed before any expression is compiled, and the environment comes
        // last because it keeps a reference to the context.
        context_ = std::make_unique<TRpExprContext>(clock_, settings, "QMX");
        InstallExpressionFunctions(*context_, codePage);
        env_ = std::make_unique<TValueEnvironment>(*context_);
    }

    // Each call uses a new evaluator, so no compiled state passes from one case to the next.
    // Values set in env_ do carry over.
    std::string Eval(const std::string& text) {
        TRpEvaluator ev(*context_);
        ev.Environment = env_.get();
        return Show(ev.EvaluateOnce(text), context_->FormatSettings());
    }

    struct Case {
        const char* text;
        const char* result;
    };
    void Check(std::initializer_list<Case> cases) {
        for (const Case& c : cases) EXPECT_EQ(Eval(c.text), c.result) << c.text;
    }

    // The order matters for destruction: the environment refers to the context, and the context to
    // the clock, so they must go in the reverse of this order.
    TFakeClock clock_{1000, 45000.5};
    std::unique_ptr<TRpExprContext> context_;
    std::unique_ptr<TValueEnvironment> env_;
};

// ---- results and messages ------------------------------------------------------

TEST_F(Functions, LogicalAndInformationFunctions) {
    // IF wants exactly three arguments and a real boolean first; the number 1 does not count as
    // true. Its two values may be of different kinds, and the result has the kind of the chosen
    // one. TYPEOF is the function that names an error instead of failing with it. TRUE and FALSE
    // work with or without empty parentheses.
    Check({
        {"IF(1 > 0, 'yes', 'no')", "string:yes"},
        {"IF(1 < 0, 'yes', 2.5)", "float:2.5"},
        {"IF(TRUE, UPPER(1), 2)", "error:"},  // the chosen value, error included
        {"IF(1, 2, 3)", "error:Wrong arguments for IF"},
        {"IF(TRUE, 2)", "error:Wrong arguments for IF"},
        {"IF(TRUE, 1, 2, 3)", "error:Wrong arguments for IF"},
        {"TRUE", "boolean:True"},
        {"FALSE()", "boolean:False"},
        {"TRUE(1)", "error:Too many arguments"},
        {"FALSE(1, 2)", "error:Too many arguments"},
        {"TYPEOF(1)", "string:INTEGER"},
        {"TYPEOF(1.5)", "string:FLOAT"},
        {"TYPEOF('a')", "string:STRING"},
        {"TYPEOF(TRUE)", "string:BOOLEAN"},
        {"TYPEOF(UPPER(1))", "string:ERROR"},
        {"TYPEOF(1, 2)", "error:Wrong arguments for TypeOf"},
        {"TYPEOF()", "error:Wrong arguments for TypeOf"},
    });
}

TEST_F(Functions, MathFunctions) {
    // INT cuts toward zero before its range check, so 2147483647.9 still fits. DIV first rounds
    // each operand, halves to the even neighbour, and then cuts the quotient toward zero: 2.5
    // becomes 2, 3.5 becomes 4, and 7 by 2.5 is 7 by 2, giving 3. A divisor of 0.4 rounds to 0 and
    // is reported as a division by zero. FRAC keeps the sign of its argument.
    Check({
        {"INT(-2.7)", "integer:-2"},
        {"INT(2.7)", "integer:2"},
        {"INT(7)", "integer:7"},
        {"INT(2147483647.9)", "integer:2147483647"},
        {"INT(0 - 2147483648.9)", "integer:-2147483648"},
        {"INT('1')", "error:Wrong arguments for INT"},
        {"INT(1, 2)", "error:Wrong arguments for INT"},
        {"FRAC(-2.75)", "float:-0.75"},
        {"FRAC(2.75)", "float:0.75"},
        {"FRAC(3)", "float:0"},
        {"FRAC('x')", "error:"},
        {"FRAC()", "error:"},
        {"SQRT(4)", "float:2"},
        {"SQRT(2.25)", "float:1.5"},
        {"SQRT(0)", "float:0"},
        {"SQRT(-1)", "error:Invalid argument to SQRT function"},
        {"SQRT('4')", "error:Invalid argument to SQRT function"},
        {"SQRT(4, 1)", "error:Invalid argument to SQRT function"},
        {"DIV(7, 2)", "integer:3"},
        {"DIV(-7, 2)", "integer:-3"},
        {"DIV(7,-2)", "integer:-3"},
        {"DIV(2.5, 1)", "integer:2"},
        {"DIV(3.5, 1)", "integer:4"},
        {"DIV(-2.5, 1)", "integer:-2"},
        {"DIV(7, 2.5)", "integer:3"},
        {"DIV(1, 0)", "error:Division by Zero"},
        {"DIV(1, 0.4)", "error:Division by Zero"},
        {"DIV(2147483647, 1)", "integer:2147483647"},
        {"DIV(0 - 2147483647 - 1, 1)", "integer:-2147483648"},
        {"DIV('7', 2)", "error:Wrong arguments for DIV"},
        {"DIV(7)", "error:Wrong arguments for DIV"},
        {"DIV(1, 2, 3)", "error:Wrong arguments for DIV"},
    });
}

// Floats with no 32-bit integer part, and the one quotient beyond 32 bits,
// have no result: they are wrong arguments rather than whatever the
// conversion or the processor would make of them.
TEST_F(Functions, IntAndDivRejectValuesBeyondThirtyTwoBits) {
    // The checks apply after rounding: -2147483648.4 becomes -2147483648 and is accepted, while
    // -2147483648.6 becomes -2147483649 and is not. The quotient that cannot fit is -2147483648 by
    // -1, since 2147483648 is one above the largest 32-bit integer; starting from -2147483647 it
    // fits again. The divisor is written as an integer, a float and a difference to cover each way
    // of arriving at -1.
    Check({
        {"INT(2147483648.0)", "error:Wrong arguments for INT"},
        {"INT(0 - 2147483649.0)", "error:Wrong arguments for INT"},
        {"INT(1e300)", "error:Wrong arguments for INT"},
        {"INT(1e300 * 1e300)", "error:Wrong arguments for INT"},  // infinite
        {"INT(0 - 1e300 * 1e300)", "error:Wrong arguments for INT"},  // minus infinite
        {"INT(1e300 * 1e300 - 1e300 * 1e300)", "error:Wrong arguments for INT"},  // not a number
        {"DIV(2147483647.5, 1)", "error:Wrong arguments for DIV"},  // rounds to 2^31
        {"DIV(1, 0 - 2147483648.6)", "error:Wrong arguments for DIV"},
        {"DIV(0 - 2147483648.4, 1)", "integer:-2147483648"},
        {"DIV(1e300 * 1e300, 1)", "error:Wrong arguments for DIV"},
        {"DIV(1, 1e300 * 1e300 - 1e300 * 1e300)", "error:Wrong arguments for DIV"},
        {"DIV(0 - 2147483647 - 1, 0 - 1)", "error:Wrong arguments for DIV"},
        {"DIV(0 - 2147483647 - 1, 0 - 1.0)", "error:Wrong arguments for DIV"},
        {"DIV(0 - 2147483647 - 1, 1 - 2)", "error:Wrong arguments for DIV"},
        {"DIV(0 - 2147483647, 0 - 1)", "integer:2147483647"},
    });
}

TEST_F(Functions, StringFunctions) {
    // COPY moves a start below 1 up to 1 and keeps the length as given: start -3 with length 2
    // yields the first two characters. A start past the end or a length below 1 gives an empty
    // string, not an error. Start and length of 2147483647 together would exceed 32 bits if they
    // were simply added. The length 1.0 is refused because it is a float, although its value is
    // whole. STR shows at most 15 significant digits.
    Check({
        {"STR(12)", "string:12"},
        {"STR(0 - 12)", "string:-12"},
        {"STR(2.5)", "string:2.5"},
        {"STR(1 / 3)", "string:0.333333333333333"},
        {"STR(TRUE)", "string:True"},
        {"STR(FALSE)", "string:False"},
        {"STR('a')", "error:Conversion error"},
        {"STR(UPPER(1))", "error:Conversion error"},
        {"STR()", "error:Conversion error"},
        {"UPPER('żółw Abc')", "string:ŻÓŁW ABC"},
        {"LOWER('ŻÓŁW Abc')", "string:żółw abc"},
        {"UPPER(5)", "error:"},
        {"UPPER(DIV(1, 0))", "error:Division by Zero"},  // an error argument's message goes on
        {"LOWER(SQRT(-1))", "error:Invalid argument to SQRT function"},
        {"UPPER()", "error:Missing argument for UPPER"},
        {"LOWER('a', 'b')", "error:Missing argument for LOWER"},
        {"PRETTY('hELLO wORLD')", "string:Hello world"},
        {"PRETTY('łÓDŹ')", "string:Łódź"},
        {"PRETTY('')", "string:"},
        {"PRETTY('x')", "string:X"},
        {"PRETTY(1)", "error:"},
        {"PRETTY()", "error:Missing argument for PRETTY"},
        {"COPY('abcdef', 0, 2)", "string:ab"},
        {"COPY('abcdef', 2, 3)", "string:bcd"},
        {"COPY('abcdef', 5, 10)", "string:ef"},
        {"COPY('abcdef', 0 - 3, 2)", "string:ab"},
        {"COPY('abc', 5, 2)", "string:"},
        {"COPY('abc', 4, 2)", "string:"},
        {"COPY('abc', 3, 1)", "string:c"},
        {"COPY('abc', 2, 0 - 1)", "string:"},
        {"COPY('abc', 2, 0)", "string:"},
        {"COPY('abc', 2147483647, 2147483647)", "string:"},
        {"COPY('abc', 1, 2147483647)", "string:abc"},
        {"COPY('abc', '2', 1)", "error:"},
        {"COPY('abc', 2, 1.0)", "error:"},
        {"COPY(5, 1, 1)", "error:"},
        {"COPY('abc', 1)", "error:"},
        {"COPY('żółw', 2, 2)", "string:ół"},
    });
}

// COPY counts UTF-16 code units: a character beyond the first plane is two,
// and neither end of the copy falls inside one.
TEST_F(Functions, CopyCountsCodeUnitsAndKeepsPairsWhole) {
    // 'a' (unit 1), U+1F600 (units 2 and 3), 'b' (4), U+10400 (5, 6), 'c' (7)
    const std::string text = "a\U0001F600b\U00010400c";
    // The text is handed over as a variable's value, so the reading of string literals plays no
    // part in the result.
    env_->Set("T", TRpEvResult::String(text));
    const struct {
        int start, length;
        const char* want;
    } cases[] = {
        {1, 1, "a"},
        {1, 2, "a"},  // would end on the first half: one shorter
        {1, 3, "a\U0001F600"},
        {2, 2, "\U0001F600"},
        {2, 1, ""},  // only the first half: nothing
        {3, 2, "b"},  // starts on the second half: moves on, one shorter
        {3, 1, ""},
        {3, 3, "b"},  // then ends on U+10400's first half
        {3, 4, "b\U00010400"},
        {6, 5, "c"},
        {4, 100, "b\U00010400c"},
        {0, 2, "a"},
        {7, 1, "c"},
        {8, 1, ""},
    };
    // Two traces: start 6 is the second half of U+10400, so the copy begins at unit 7 with length
    // 4 and reaches only "c". Start 0 counts as 1, and length 2 would end on unit 2, the first
    // half of U+1F600, so only "a" remains.
    for (const auto& c : cases) {
        const std::string expr = "COPY(T, " + std::to_string(c.start) + ", " + std::to_string(c.length) + ")";
        EXPECT_EQ(Eval(expr), std::string("string:") + c.want) << expr;
    }
}

// TIME and DATE read the context's clock and format with its locale.
class FunctionsPolish : public Functions {
protected:
    // Both separators differ from the invariant ones, so a function that ignored the context's
    // settings would give a visibly different text.
    static TFormatSettings Polish() {
        TFormatSettings fs = TFormatSettings::Invariant();
        fs.DecimalSeparator = ',';
        fs.ThousandSeparator = ' ';
        fs.ShortDateFormat = "dd.mm.yyyy";
        fs.LongTimeFormat = "hh:nn:ss";
        return fs;
    }
    // Polish() is static, so it can be called here before the base class has been constructed.
    FunctionsPolish() : Functions(kDefaultAnsiCodePage, Polish()) {}
};

TEST_F(FunctionsPolish, TimeDateAndNumbersFollowTheLocale) {
    // Every part of the date and time has a single digit and a different value, apart from the
    // year, so a swapped field or a lost leading zero shows up. The clock is set after the
    // functions are installed, so they must read it at evaluation.
    clock_.SetNow(EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0));
    // The comma and point in a mask are placeholders, not output: '#,##0.00' writes 1234.5 with
    // the locale's space between thousands and its comma before the decimals.
    Check({
        {"TIME", "string:07:08:09"},
        {"DATE", "string:05.03.2024"},
        {"TIME()", "string:07:08:09"},
        {"TIME(1)", "error:"},
        {"DATE(1)", "error:"},
        {"STR(2.5)", "string:2,5"},
        {"FORMATNUMERIC('#,##0.00', 1234.5)", "string:1 234,50"},
    });
}

TEST_F(Functions, FormatNumeric) {
    // With one decimal, 1234567.25 lies exactly halfway and goes up to .3. The function takes a
    // string and then a number and nothing else; a boolean is not a number here, and every refusal
    // has an empty message.
    Check({
        {"FORMATNUMERIC('0.00', 3)", "string:3.00"},
        {"FORMATNUMERIC('#,##0.0', 1234567.25)", "string:1,234,567.3"},
        {"FORMATNUMERIC(3, '0.00')", "error:"},  // the mask comes first
        {"FORMATNUMERIC('0.00')", "error:"},
        {"FORMATNUMERIC('0.00', TRUE)", "error:"},
        {"FORMATNUMERIC('0.00', 1, 2)", "error:"},
    });
}

// ---- PRETTY and the code page -----------------------------------------------------

// In a double-byte code page a lead byte starts a two-byte character: both
// are upper-cased. 'à' (0xE0) is one in CP932; CP1250 has none.
class FunctionsCp932 : public Functions {
protected:
    // Only the code page differs from the base fixture, so differences in PRETTY's results come
    // from it alone.
    FunctionsCp932() : Functions("CP932") {}
};

TEST_F(FunctionsCp932, PrettyTakesTheSecondCharacterAfterALeadByte) {
    // In the first case à counts as a lead byte, so the b after it is upper-cased as its second
    // half and only C is lowered. A lead byte at the end of the text has no second character and
    // is upper-cased alone.
    Check({
        {"PRETTY('àbC')", "string:ÀBc"},
        {"PRETTY('ébC')", "string:ÉBc"},  // 0xE9 is a lead byte too
        {"PRETTY('abC')", "string:Abc"},
        {"PRETTY('à')", "string:À"},
        {"PRETTY('ŁbC')", "string:Łbc"},  // above 255: never a lead byte
    });
}

TEST_F(Functions, PrettyInASingleByteCodePageUpperCasesOneCharacter) {
    // The same input as in the double-byte test now gives a small b. A character beyond the first
    // plane counts as the first character although it has no upper case, so the letter after it is
    // lowered, not raised.
    Check({{"PRETTY('àbC')", "string:Àbc"}, {"PRETTY('\U0001F600aB')", "string:\U0001F600ab"}});
}

// ---- aggregates ---------------------------------------------------------------------

// Values of V, one per accumulate pass; then the expression's value, and
// its value after a reset.
struct AggregateCase {
    const char* name;
    const char* expression;
    // An empty list means that no accumulate pass runs at all, as in a report without records.
    std::vector<TRpEvResult> values;
    const char* result;
    // Kept apart from the result because a reset does not return every aggregate to its first
    // state: AVERAGE gives integer 0 before its first pass but float 0 after a reset.
    const char* afterReset;
};

// These makers only keep the table rows short; the text given to E becomes the message that Show
// prints.
TRpEvResult I(int32_t v) { return TRpEvResult::Integer(v); }
TRpEvResult F(double v) { return TRpEvResult::Float(v); }
TRpEvResult S(const char* v) { return TRpEvResult::String(v); }
TRpEvResult B(bool v) { return TRpEvResult::Boolean(v); }
TRpEvResult E(const char* v) { return TRpEvResult::Error(v); }

TEST_F(Functions, AggregatesStepInAccumulatePassesOnly) {
    // A string turns SUM into an error that later numbers do not undo; only a reset does. MAX and
    // MIN instead take the first value as their best and skip later ones that cannot be compared
    // with it, so an error that comes first stays. The winner keeps its own kind: 3.5 against 7
    // gives integer 7. The mixed average is 6.5 by 3, shown with 15 digits. SUM with two arguments
    // does not step, so it stays at 0.
    const AggregateCase cases[] = {
        {"sum of integers", "SUM(V)", {I(1), I(2), I(3)}, "integer:6", "integer:0"},
        {"sum over no record", "SUM(V)", {}, "integer:0", "integer:0"},
        {"sum of floats", "SUM(V)", {F(0.5), F(0.25)}, "float:0.75", "integer:0"},
        {"sum wraps in 32 bits", "SUM(V)", {I(2147483647), I(1)}, "integer:-2147483648", "integer:0"},
        {"sum skips booleans and errors", "SUM(V)", {I(1), B(true), E("x"), I(2)}, "integer:3", "integer:0"},
        {"sum made an error by a string", "SUM(V)", {I(1), S("a"), I(2)}, "error:", "integer:0"},
        {"sum not started by a number", "SUM(V)", {S("a"), I(2)}, "error:", "integer:0"},
        {"sum with two arguments", "SUM(V, 1)", {I(1), I(2)}, "integer:0", "integer:0"},
        {"average", "AVERAGE(V)", {I(1), I(2)}, "float:1.5", "float:0"},
        {"average over no record", "AVERAGE(V)", {}, "integer:0", "float:0"},
        {"average of a string", "AVERAGE(V)", {I(1), S("a")}, "error:", "float:0"},
        {"max", "MAX(V)", {I(3), I(7), I(5)}, "integer:7", "integer:0"},
        {"min", "MIN(V)", {I(3), I(7), I(5)}, "integer:3", "integer:0"},
        {"max over no record", "MAX(V)", {}, "integer:0", "integer:0"},
        {"min of booleans", "MIN(V)", {B(true), B(false), B(true)}, "boolean:False", "integer:0"},
        {"max of booleans", "MAX(V)", {B(false), B(true), B(false)}, "boolean:True", "integer:0"},
        {"max of strings by code unit", "MAX(V)", {S("B"), S("a"), S("Z")}, "string:a", "integer:0"},
        // U+1F600 is D83D DE00 in UTF-16: below U+FFFD, though above it as a code point.
        {"max of strings beyond the first plane",
         "MAX(V)",
         {S("\U0001F600"), S("\uFFFD")},
         "string:\uFFFD",
         "integer:0"},
        {"min of floats", "MIN(V)", {F(2.5), F(-1.5)}, "float:-1.5", "integer:0"},
        {"min keeps an error best", "MIN(V)", {E("bad"), I(1)}, "error:bad", "integer:0"},
        {"max with no argument", "MAX()", {I(1)}, "integer:0", "integer:0"},
        {"count", "COUNT", {I(0), I(0), I(0)}, "integer:3", "integer:0"},
        {"count with an argument",
         "COUNT(1)",
         {I(0)},
         "error:COUNT - Too many arguments",
         "error:COUNT - Too many arguments"},
        // Another kind later: numbers mix as the operators mix them, anything
        // else is skipped.
        {"sum of an integer then a float", "SUM(V)", {I(1), F(2.5)}, "float:3.5", "integer:0"},
        {"sum of a float then an integer", "SUM(V)", {F(2.5), I(1)}, "float:3.5", "integer:0"},
        {"average of mixed numbers", "AVERAGE(V)", {I(1), F(2.5), I(3)}, "float:2.16666666666667", "float:0"},
        {"max of an integer and a greater float", "MAX(V)", {I(3), F(7.5), I(5)}, "float:7.5", "integer:0"},
        {"max of a float and a greater integer", "MAX(V)", {F(3.5), I(7)}, "integer:7", "integer:0"},
        {"min of an integer and a float by value", "MIN(V)", {I(3), F(2.5), F(3.5)}, "float:2.5", "integer:0"},
        {"max skips a string after numbers", "MAX(V)", {I(3), S("x"), I(5)}, "integer:5", "integer:0"},
        {"min skips numbers after a string", "MIN(V)", {S("b"), I(1), S("a")}, "string:a", "integer:0"},
        {"max skips a boolean after numbers", "MAX(V)", {I(3), B(true)}, "integer:3", "integer:0"},
    };
    for (const AggregateCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRpEvaluator ev(*context_);
        ev.Environment = env_.get();
        // V must exist before the expression is compiled. The 0 itself is never counted, since
        // only Accumulate steps the aggregate.
        env_->Set("V", I(0));
        ev.Compile(c.expression);
        ASSERT_TRUE(ev.HasAggregates());
        // The value is set before each pass because Accumulate reads V as it stands at that
        // moment.
        for (const TRpEvResult& v : c.values) {
            env_->Set("V", v);
            ev.Accumulate();
        }
        // Plain evaluations read the state without stepping it.
        EXPECT_EQ(Show(ev.Evaluate(), context_->FormatSettings()), c.result);
        EXPECT_EQ(Show(ev.Evaluate(), context_->FormatSettings()), c.result);
        // The reset leaves the expression compiled, so the passes below run on the same elements
        // and show that nothing of the first run is left.
        ev.ResetAggregates();
        EXPECT_EQ(Show(ev.Evaluate(), context_->FormatSettings()), c.afterReset);
        // After a reset the aggregate starts again.
        for (const TRpEvResult& v : c.values) {
            env_->Set("V", v);
            ev.Accumulate();
        }
        // Without values the loop above made no pass, so the state is still the one after the
        // reset. This matters for the average over no record, whose two texts differ.
        EXPECT_EQ(Show(ev.Evaluate(), context_->FormatSettings()), c.values.empty() ? c.afterReset : c.result);
    }
}

// Arguments are all evaluated before IF chooses, so an aggregate in the
// branch not chosen steps on every pass too.
TEST_F(Functions, AggregatesInTheBranchNotChosenStepToo) {
    TRpEvaluator ev(*context_);
    ev.Environment = env_.get();
    env_->Set("V", I(0));
    // Over 1, -2 and 3 the first sum reaches 2 and the second 20. If only the chosen branch
    // stepped, they would be 4 and -20.
    ev.Compile("IF(V > 0, SUM(V), SUM(V * 10))");
    for (int v : {1, -2, 3}) {
        env_->Set("V", I(v));
        ev.Accumulate();
    }
    EXPECT_EQ(Show(ev.Evaluate(), context_->FormatSettings()), "integer:2");
    // Changing V without a pass switches the branch but leaves both sums alone, so the second one
    // can be read as well.
    env_->Set("V", I(-1));
    EXPECT_EQ(Show(ev.Evaluate(), context_->FormatSettings()), "integer:20");

    TRpEvaluator count(*context_);
    // Each COUNT in the text is an element with its own counter. After four passes the hidden one
    // also stands at 4, but IF returns 0, so the total is 0+4.
    count.Compile("IF(FALSE, COUNT, 0) + COUNT");
    for (int i = 0; i < 4; ++i) count.Accumulate();
    EXPECT_EQ(Show(count.Evaluate(), context_->FormatSettings()), "integer:4");
    // Compiling again makes new counters, so earlier passes do not show. With the branch chosen,
    // both counters are added: 4+4.
    count.Compile("IF(TRUE, COUNT, 0) + COUNT");
    for (int i = 0; i < 4; ++i) count.Accumulate();
    EXPECT_EQ(Show(count.Evaluate(), context_->FormatSettings()), "integer:8");
}

// ---- the library -------------------------------------------------------------------

TEST(FunctionLibrary, EntriesInTheBuildersOrderWithTheirTexts) {
    TRpFunctionLibrary lib;
    RegisterExpressionFunctions(lib);
    // The position in this array is the entry's index, which the description checks below rely on:
    // COPY is 7, DIV is 18 and FORMATNUMERIC is 20.
    const char* names[] = {"IF",    "STR", "UPPER", "LOWER", "PRETTY", "TIME",    "DATE",
                           "COPY",  "SUM", "COUNT", "MAX",   "MIN",    "AVERAGE", "TRUE",
                           "FALSE", "INT", "FRAC",  "SQRT",  "DIV",    "TYPEOF",  "FORMATNUMERIC"};
    // This must stop the test on a mismatch, because the loop below indexes the array by the
    // library's count.
    ASSERT_EQ(lib.Count(), static_cast<int>(std::size(names)));
    std::string codes;
    for (int i = 0; i < lib.Count(); ++i) {
        EXPECT_EQ(lib.EntryAt(i).Name, names[i]);
        EXPECT_EQ(lib.EntryAt(i).Vendor, lib.EntryAt(0).Vendor);
        // The codes are joined with a space after each one, so a single comparison covers them all
        // and the expected text ends in a space.
        codes += lib.EntryAt(i).ArgumentCode + " ";
    }
    // A code is a digit followed by one letter per argument: 5BVV for IF has three arguments,
    // while the lone 3 of COUNT has none. The digit is the category number in the builder, where 3
    // is "Statistical".
    EXPECT_EQ(codes, "5BVV 7N 7S 7S 7S 1 1 7SNN 3N 3 3V 3V 3N 5 5 2N 2N 2N 2NN 6N 7SN ");
    EXPECT_EQ(lib.EntryAt(0).Description,
              "IF(<Exp>, <X>, <Y>)|Returns <X> or <Y> depending on the boolean expression <Exp>");
    // DIV's separator has a space on both sides.
    EXPECT_EQ(lib.EntryAt(18).Description, "DIV(<X>, <Y>) | Integer division of <X> by <Y>");
    EXPECT_EQ(lib.EntryAt(7).Description, "COPY(<X>, <St>,<Len>)|Returns a substring of string X");
    EXPECT_EQ(lib.EntryAt(20).Description, "FORMATNUMERIC(<F>,<N>)|Formats numeric <N> using the mask in <F>");
    // With 21 entries the last index is 20, so this is the first one out of range.
    EXPECT_THROW(lib.EntryAt(21), EListError);
}

TEST(FunctionLibrary, CreatesAFreshElementPerCallOrAnError) {
    TRpFunctionLibrary lib;
    RegisterExpressionFunctions(lib);
    // Names are looked up without regard to case. Two calls must not share an element, because an
    // aggregate keeps its running state in it and two sums in one expression would then mix.
    auto a = lib.CreateFunction("sum");
    auto b = lib.CreateFunction("SUM");
    ASSERT_NE(dynamic_cast<TRpEvSumFunction*>(a.get()), nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_TRUE(a->IsAggregate);
    EXPECT_NE(dynamic_cast<TRpEvAverageFunction*>(lib.CreateFunction("Average").get()), nullptr);
    // Creating an unknown function still returns an element, an error one that carries the name,
    // so the caller gets no null pointer. FindFunction is the lookup that returns null.
    auto unknown = lib.CreateFunction("NOPE");
    auto* error = dynamic_cast<TRpEvElementError*>(unknown.get());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Message, "Unknown function : NOPE");
    EXPECT_EQ(lib.FindFunction("NOPE"), nullptr);
    // Only the aggregates are aggregates.
    for (int i = 0; i < lib.Count(); ++i) {
        const std::string& n = lib.EntryAt(i).Name;
        const bool aggregate = n == "SUM" || n == "AVERAGE" || n == "MAX" || n == "MIN" || n == "COUNT";
        // The flag is checked in both directions: a missing one would leave an aggregate without
        // its passes, and an extra one would mark a plain function as something to accumulate.
        EXPECT_EQ(lib.FindFunction(n)->IsAggregate, aggregate) << n;
    }
}

// ---- masks against Free Pascal ---------------------------------------------------------

// The foundation's reference formatter (Free Pascal's FormatFloat and Format
// with '.' and ',' as separators), built once for the suite.
class MaskOracle : public Functions {
protected:
    // The compiler path and the source directory come in as macros from the build. The formatter
    // may turn out to be unavailable, so each test asks for that before it uses it.
    static void SetUpTestSuite() { oracle_ = std::make_unique<test::TFpcFormatOracle>(QMX_FPC, QMX_SOURCE_DIR); }
    static void TearDownTestSuite() { oracle_.reset(); }
    // The value goes to the reference program as its 64 bits in hexadecimal, so no decimal
    // conversion can change it on the way: 2.5 becomes 4004000000000000. Copying the bytes avoids
    // reading a double through an integer pointer. The buffer holds 16 digits and the terminating
    // zero.
    static std::string Bits(double v) {
        uint64_t q = 0;
        std::memcpy(&q, &v, sizeof q);
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(q));
        return buf;
    }
    static std::vector<std::string> RunOracle(const std::vector<std::string>& lines) { return oracle_->Run(lines); }
    // Static because the suite's setup and teardown run without a fixture object; all tests of the
    // suite share this one formatter.
    static inline std::unique_ptr<test::TFpcFormatOracle> oracle_;
};

struct MaskCase {
    std::string mask;
    double value;
    // Where Free Pascal differs, the mask rules decide: our text and why.
    std::optional<std::string> rules = {};
    // Printed only when a case with its own expected text fails.
    const char* why = "";
};

TEST_F(MaskOracle, FormatNumericAgreesWithFreePascal) {
    if (!oracle_->Available()) GTEST_SKIP() << "Free Pascal is not available to build the reference formatter";
    // Some rows test a carry: 999.5 under "#,##0" rounds up into a new thousands group, and 9.96
    // under "0.0E+0" rounds to 10.0, which has to move into the exponent. The halves 0.125, 0.375
    // and 0.25 are exact in binary, so they are true ties; 0.5, 1.5 and 2.5 together tell rounding
    // away from zero from rounding to even.
    const MaskCase cases[] = {
        // sections: positive; negative; zero
        {"0.00;(0.00);'zero'", 2.5},
        {"0.00;(0.00);'zero'", -2.5},
        {"0.00;(0.00);'zero'", 0},
        {"#,##0;-#,##0", -1234567},
        {"0.0;-0.0", 0},
        {"0.0;(0.0);", 0, "0.0", "an empty zero section means the positive one, as an empty negative one does"},
        // grouping: a comma anywhere in the section
        {"#,##0.00", 1234567.891},
        {"0,0.00", 1234.5},
        {"0.00,", 1234567.5},
        {"#,##0", 999.5},
        {"#,##0", -999.5},
        // exponents: at least as many digits as zeros follow
        {"0.00E+00", 12345.678},
        {"0.00E-00", 12345.678},
        {"0.00E-00", 0.00012345},
        {"0.0e+000", -0.00012345},
        {"#.###E+0", 1234},
        {"0.0E+0", 9.96},
        // quoted text
        {"'Total: '0.0", 2.25},
        {"\"mm \"0.000", -1.5},
        {"0.0' x;y'", 3},
        {"'#,0.0'0", 7},
        // halves away from zero
        {"0", 0.5},
        {"0", 1.5},
        {"0", 2.5},
        {"0", -2.5},
        {"0.00", 0.125},
        {"0.00", -0.375},
        {"0.0", 0.25},
        {"#,##0.0", 1234.25},
        {"0.000", 2.0005},
        // digits shown only when significant
        {"#.##", 0.5},
        {"##0.0#", 0.125},
        {"#", 0},
        {"#", 1234.5},
        {"00000", 42},
    };
    // All requests go to the reference program in one run, and its answers are matched to the
    // cases by position.
    std::vector<std::string> lines;
    for (const MaskCase& c : cases) lines.push_back("FF\t" + c.mask + "\t" + Bits(c.value));
    const std::vector<std::string> reference = RunOracle(lines);
    // A missing answer would shift the later ones or run past the end, so the test stops here.
    ASSERT_EQ(reference.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const MaskCase& c = cases[i];
        // Mask and number are set as variables, so quotes inside a mask need no escaping in the
        // expression, and the double arrives unchanged rather than through a decimal literal.
        env_->Set("M", S(c.mask.c_str()));
        env_->Set("N", F(c.value));
        const std::string ours = Eval("FORMATNUMERIC(M, N)");
        // Where the table gives its own text, two things are checked: our result equals it, and
        // the reference still differs. The second makes an exception fail as soon as it is no
        // longer needed.
        if (c.rules) {
            EXPECT_EQ(ours, "string:" + *c.rules) << c.mask << " " << c.value << " (" << c.why << ")";
            EXPECT_NE(reference[i], *c.rules) << c.mask << ": Free Pascal now agrees; drop the exception";
        } else {
            EXPECT_EQ(ours, "string:" + reference[i]) << c.mask << " " << c.value;
        }
    }
}

// The "%m" masks of expression controls go to Format with the value.
TEST_F(MaskOracle, CurrencyMasksAgreeWithFreePascal) {
    if (!oracle_->Available()) GTEST_SKIP() << "Free Pascal is not available to build the reference formatter";
    // The bar after "%-12.1m" makes the padding visible, because a left-aligned value is filled on
    // its right. The values 2.5 and 3.5 without decimals are ties whose lower neighbours are even
    // and odd, so they tell the rounding rules apart.
    const MaskCase cases[] = {
        {"%m", 1234.5},          {"%m", -1234.5},  {"%m", 0},      {"%.0m", 2.5},       {"%.0m", 3.5},
        {"%.0m", -2.5},          {"%.3m", 0.0005}, {"%10m", 1.25}, {"%-12.1m|", -0.25}, {"Total: %m", 1e6},
        {"%m net", 1234567.891},
    };
    std::vector<std::string> lines;
    // This request has another form than the one for numeric masks: the value is an argument to
    // Format and carries the prefix "f:" before its bits.
    for (const MaskCase& c : cases) lines.push_back("FMT\t" + c.mask + "\tf:" + Bits(c.value));
    const std::vector<std::string> reference = RunOracle(lines);
    ASSERT_EQ(reference.size(), std::size(cases));
    const TFormatSettings fs = TFormatSettings::Invariant();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const MaskCase& c = cases[i];
        // Format is called directly here, not through an expression, so neither the function
        // library nor the variables take part.
        EXPECT_EQ(Format(c.mask, {c.value}, fs), reference[i]) << c.mask << " " << c.value;
    }
}

}  // namespace
}  // namespace qmx
