// The expression evaluator: compiling (operator scans, exchanges, factors,
// numbers, names), the operator table, errors as values, aggregates driven
// through accumulate passes, variables and their lifetime, the nesting guard.
// Expected values are worked out by hand from the language's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr_fixture.h"
#include "platform/data/dataset.h"

namespace qmx {
namespace {

using exprtest::TExprFixture;
using exprtest::TTestEnvironment;

// Expression texts are compiled and evaluated here, and the results are compared as one
// "kind:text" string, so a value of the right text but the wrong kind still fails. Table tests
// send their rows through RunTable to the fixture's Eval. Tests about state hold an evaluator of
// their own, compile once and evaluate again after changing a variable, an environment or a
// dataset, because a compiled queue has to follow such changes. Environments are acquired before
// their variables are evaluated and released at the end. The field tests add two in-memory
// datasets that share one field name, which makes the search order visible.
struct TCase {
    const char* text;
    const char* expected;  // "kind:text"
};

// The trace names the expression in a failure message, and EXPECT_EQ instead of ASSERT_EQ lets the
// remaining rows run after a mismatch.
void RunTable(TExprFixture& f, const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.Eval(c.text), c.expected);
    }
}

// Division gives a float even when it comes out even, so 12 / 3 * 2 is float 8. 5 or 3 works on
// bits: 101 or 011 is 111, which is 7. In "1e-5" the minus splits the text and leaves "1e" as a
// bad number. In "a or(b)" no blank follows OR, so the text before the parenthesis becomes a
// function name. An integer literal above 2147483647 turns into a float, and empty text gives a
// string of one blank, not an error.
TEST(Evaluator, WorkedExamples) {
    TExprFixture f;
    RunTable(f,
             {
                 {"3 - 2 + 1", "integer:2"},
                 {"12 / 3 * 2", "float:8"},
                 {"2 + 3 * 4", "integer:14"},
                 {"7 / 2", "float:3.5"},
                 {"7 / 0", "error:Cannot divide by 0"},
                 {"'Page ' + 5", "string:Page 5"},
                 {"1 = '1'", "boolean:True"},
                 {"TRUE + 1", "string:True1"},
                 {"(1", "error:Missing )"},
                 {"'abc", "error:Missing '"},
                 {"[Name", "error:Missing ]"},
                 {"#", "error:Error in expression : #"},
                 {"1e5", "float:100000"},
                 {"1e-5", "error:Illegal character in numeric contant \"1e\""},
                 {"2147483648", "float:2147483648"},
                 {"2147483647", "integer:2147483647"},
                 {"TRUE or FALSE", "boolean:True"},
                 {"5 or 3", "integer:7"},
                 {"a or(b)", "error:Unknown function : A OR"},
                 {"1 < 2 = TRUE", "error:Illegal character in numeric contant \"2 = TRUE\""},
                 {"'a' < 'B'", "boolean:False"},
                 {"not TRUE", "boolean:False"},
                 {"NOT false", "boolean:True"},
                 {"not 5", "error:Invalid use of NOT"},
                 {"", "string: "},
             });
}

// 10 - 2 - 3 must be 5; grouped from the right it would be 10 - (2 - 3) = 11. In contrast 6 and 3
// * 2 does group from the right: 3 * 2 is 6, and 6 and 6 is 6, where the left grouping would give
// 2 * 2 = 4. '1' + 2 joins to the string "12", which cannot be subtracted. In "5 + -3" the minus
// comes after a blank, so it splits and leaves only that blank as an operand. -2147483648 is a
// float although the value itself fits 32 bits.
TEST(Evaluator, ChainsOfOneLevel) {
    TExprFixture f;
    RunTable(f,
             {
                 // The right-hand text of - and / is exchanged: left to right.
                 {"10 - 2 - 3", "integer:5"},
                 {"10 - 2 + 3 - 4", "integer:7"},
                 {"12 / 3 / 2", "float:2"},
                 {"2 * 3 / 4", "float:1.5"},
                 // ... but quoted and bracketed text is left alone.
                 {"'a-b' + 'c+d'", "string:a-bc+d"},
                 {"5 - ('1' + 2)", "error:Cannot subtract string expressions"},
                 // Other mixes group from the right: 1 + (1 or 2).
                 {"1 + 1 or 2", "integer:4"},
                 {"6 and 3 * 2", "integer:6"},
                 // A comparison in the right-hand text is no operator.
                 {"1 = 1 = 1", "error:Illegal character in numeric contant \"1 = 1\""},
                 // Operator characters in the first place are signs, later ones split.
                 {"-3 * 2", "integer:-6"},
                 {"+4", "integer:4"},
                 {"5 + -3", "error:Error in expression :  "},
                 {"-2147483648", "float:-2147483648"},
                 {"3 <> 4", "boolean:True"},
                 {"3 <= 3", "boolean:True"},
                 {"3 >= 4", "boolean:False"},
             });
}

// Results are reduced modulo 2^32 and read as signed. 65537 * 65537 is 4295098369, less 4294967296
// leaves 131073; 46341 * 46341 is 2147488281, just past the top, and becomes -2147479015. Signed
// overflow is undefined in C++, so the arithmetic behind these rows cannot rely on plain 32-bit
// int operations.
TEST(Evaluator, IntegersWrapIn32Bits) {
    TExprFixture f;
    RunTable(f,
             {
                 {"2147483647 + 1", "integer:-2147483648"},
                 {"0 - 2147483647 - 2", "integer:2147483647"},
                 {"65536 * 65536", "integer:0"},
                 {"65537 * 65537", "integer:131073"},
                 {"46341 * 46341", "integer:-2147479015"},
                 {"2147483647 * 2147483647", "integer:1"},
             });
}

// Float equality is exact: 0.1 + 0.2 is slightly more than 0.3 in binary, so the comparison is
// False. A zero divisor is an error for floats too, not an infinity. TRUE > 1 compares "True" with
// "1", and 'T' sorts after '1'. An error operand goes before a complaint about kinds: (TRUE + 1) -
// (1 / 0) reports the division, while (TRUE + 1) - 1 reports the string "True1".
TEST(Evaluator, OperatorTable) {
    TExprFixture f;
    RunTable(f,
             {
                 {"1 + 2.5", "float:3.5"},
                 {"0.1 + 0.2 = 0.3", "boolean:False"},
                 {"1.5 * 2", "float:3"},
                 {"1 / 0.0", "error:Cannot divide by 0"},
                 {"1.0 / 0", "error:Cannot divide by 0"},
                 {"-7 / 2", "float:-3.5"},
                 {"'b' > 'a'", "boolean:True"},
                 {"'ab' + 'cd'", "string:abcd"},
                 {"'a' * 'b'", "error:Cannot multiply string expressions"},
                 {"'a' / 'b'", "error:Cannot divide string expressions"},
                 {"'a' or 'b'", "error:Operator OR is not compatible with string expressions"},
                 {"'a' and 'b'", "error:Operator AND is not compatible with string expressions"},
                 {"1.5 or 2", "error:Operator OR is not compatible with numeric expressions"},
                 {"1.5 and 2.5", "error:Operator AND is not compatible with numeric expressions"},
                 {"12 and 10", "integer:8"},
                 {"TRUE and FALSE", "boolean:False"},
                 {"TRUE + FALSE", "error:Cannot add boolean expressions"},
                 {"TRUE - FALSE", "error:Cannot subtract boolean expressions"},
                 {"TRUE * FALSE", "error:Cannot multiply boolean expressions"},
                 {"TRUE / FALSE", "error:Cannot divide boolean expressions"},
                 {"TRUE < FALSE", "error:Operator < is not compatible with boolean expressions"},
                 {"TRUE >= FALSE", "error:Operator >= is not compatible with boolean expressions"},
                 {"TRUE <> FALSE", "boolean:True"},
                 // Mixed kinds meet as text.
                 {"TRUE = 1", "boolean:False"},
                 {"TRUE > 1", "boolean:True"},
                 {"1.5 + 'x'", "string:1.5x"},
                 {"TRUE - 1", "error:Cannot subtract string expressions"},
                 // The first error wins.
                 {"(1 / 0) + (2 * 'a')", "error:Cannot divide by 0"},
                 {"'x' + (1 / 0)", "error:Cannot divide by 0"},
                 {"(TRUE + 1) - (1 / 0)", "error:Cannot divide by 0"},
                 {"(TRUE + 1) - 1", "error:Cannot subtract string expressions"},
             });
}

// U+1F600 is stored as D83D DE00 in UTF-16, and D83D is less than FF21, so the emoji sorts first.
// Comparing the UTF-8 bytes would turn this round, since EF is less than F0. The order is by code
// and not by language: 'Z' (5A) comes before 'a' (61).
TEST(Evaluator, StringsCompareByUtf16CodeUnits) {
    TExprFixture f;
    // U+FF21 is above the surrogates of U+1F600 in UTF-16, below it in code points.
    RunTable(f,
             {
                 {"'\xEF\xBC\xA1' < '\xF0\x9F\x98\x80'", "boolean:False"},
                 {"'\xF0\x9F\x98\x80' < '\xEF\xBC\xA1'", "boolean:True"},
                 {"'\xC4\x85' > 'z'", "boolean:True"},
                 {"'abc' < 'abcd'", "boolean:True"},
                 {"'Zeta' < 'alpha'", "boolean:True"},
             });
}

// Names outside brackets are put in upper case, as the error texts show, while bracketed ones keep
// their letters. A blank before the parenthesis stays part of the name, hence "FOO ". ARGS gives
// the number of its arguments and then their values, with E: before an error, so the splitting can
// be read from the result: [a,b] falls apart into "[a" and "b]". Doubled quotes inside a string
// are kept as two, and IF wants a boolean as its first argument.
TEST(Evaluator, NamesAndCalls) {
    TExprFixture f;
    RunTable(f,
             {
                 {"FOO", "error:Unknown function : FOO"},
                 {"foo(1)", "error:Unknown function : FOO"},
                 {"foo()", "error:Unknown function : FOO"},
                 {"foo (1)", "error:Unknown function : FOO "},
                 {"foo(1", "error:Unknown function : "},
                 {"[foo]", "error:Unknown function : foo"},
                 {"[]", "error:Unknown function : "},
                 {"true", "boolean:True"},
                 {"TRUE()", "boolean:True"},
                 {"TRUE(1)", "error:Too many arguments"},
                 {"ARGS", "string:0"},
                 {"ARGS()", "string:0"},
                 {"ARGS(1, 'a', 2.5)", "string:3|1|a|2.5"},
                 // Quotes and parentheses hide the separator; brackets do not.
                 {"ARGS('a,b', (1 + 2))", "string:2|a,b|3"},
                 {"ARGS([a,b])", "string:2|E:Missing ]|E:Unknown function : B]"},
                 // The last character is never a separator.
                 {"ARGS(1,)", "string:1|E:Illegal character in numeric contant \"1,\""},
                 {"IF(1 > 0, 'yes', 'no')", "string:yes"},
                 {"IF(1, 2, 3)", "error:Wrong arguments for IF"},
                 {"12ab", "error:Illegal character in numeric contant \"12ab\""},
                 {"1.2.3", "error:Illegal character in numeric contant \"1.2.3\""},
                 {"007", "integer:7"},
                 {"'it''s'", "string:it''s"},
                 {"'", "string:"},
                 {"''", "string:"},
                 {"   ", "error:Error in expression :  "},
                 {"  42  ", "integer:42"},
             });
}

// Empty operands are reported, never read past.
TEST(Evaluator, EmptyOperands) {
    TExprFixture f;
    // A separator in the first place does split, so ARGS(,1) has two arguments, the first one
    // empty. In ARGS(,) the only character is also the last, so it stays as the text of a single
    // argument. The same holds for operators: the final + of "1 +" does not split, and the whole
    // text is tried as a number. "()" and "( )" differ only in the blank that the message quotes.
    RunTable(f,
             {
                 {"()", "error:Error in expression : "},
                 // NOT of the error (any value but a boolean) is its own error.
                 {"not", "error:Invalid use of NOT"},
                 {"NOT ", "error:Invalid use of NOT"},
                 {"ARGS(not)", "string:1|E:Invalid use of NOT"},
                 {"ARGS(1,,2)", "string:3|1|E:Error in expression : |2"},
                 {"ARGS(,)", "string:1|E:Error in expression : ,"},
                 {"ARGS(,1)", "string:2|E:Error in expression : |1"},
                 {"IF(TRUE,,1)", "error:Error in expression : "},
                 {"1 +", "error:Illegal character in numeric contant \"1 +\""},
                 {"1 + ()", "error:Error in expression : "},
                 {"( )", "error:Error in expression :  "},
             });
}

// Literals in an expression keep the point whatever the locale; the separator matters only when a
// number becomes text, either in ResultToText or when it is joined to a string.
TEST(Evaluator, LocaleDecimalSeparator) {
    TExprFixture f;
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.DecimalSeparator = ',';
    TRpExprContext comma(f.clock, fs, "QMX");
    TRpEvaluator ev(comma);
    const TRpEvResult r = ev.EvaluateOnce("1.5 + 1");
    // Stops the test on a wrong kind, because FloatValue has a meaning only for a float result.
    ASSERT_EQ(r.Kind, TRpEvKind::evFloat);
    EXPECT_EQ(r.FloatValue, 2.5);
    EXPECT_EQ(ResultToText(r, fs), "2,5");
    EXPECT_EQ(ev.EvaluateOnce("'x' + 0.25").Text, "x0,25");
}

TEST(Evaluator, OnlyTwoThingsRaise) {
    TExprFixture f;
    TRpEvaluator ev(f.context);
    // The inner handler checks the message and throws again; without that second throw
    // EXPECT_THROW would see no exception and fail.
    EXPECT_THROW(
        {
            try {
                ev.Evaluate();
            } catch (const ERpError& e) {
                EXPECT_STREQ(e.what(), "Evaluator not prepared");
                throw;
            }
        },
        ERpError);
    try {
        ResultToText(TRpEvResult::Error("boom"), f.context.FormatSettings());
        // Reached only if ResultToText returns for an error value; without this line a missing
        // exception would go unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const ERpError& e) {
        EXPECT_STREQ(e.what(), "Error in expression : boom");
    }
    ev.Compile("1");
    EXPECT_TRUE(ev.Prepared());
    // Release takes the evaluator back to the unprepared state, so the Evaluate below raises just
    // as it did before the first Compile.
    ev.Release();
    EXPECT_FALSE(ev.Prepared());
    EXPECT_THROW(ev.Evaluate(), ERpError);
}

// Recursion has to end in an error value long before the stack runs out. The limits are tested on
// both sides, 256 against 257, and then with 100000 levels, which would be the real danger to the
// stack.
TEST(Evaluator, NestingBeyond256LevelsIsAnError) {
    TExprFixture f;
    auto nested = [](int n) { return std::string(n, '(') + "1" + std::string(n, ')'); };
    EXPECT_EQ(f.Eval(nested(256)), "integer:1");
    EXPECT_EQ(f.Eval(nested(257)), "error:Error in expression : 1");
    // rfind with position 0 can match only at the start, so this is a prefix test; the remainder
    // of the very long message is not compared.
    EXPECT_EQ(f.Eval(nested(100000)).rfind("error:Error in expression : (", 0), 0u);
    // Builds n ones joined by n - 1 operators. An operator in a chain costs a level like a
    // parenthesis does, so 257 ones make 256 levels and still evaluate, while 258 ones make 257
    // and fail.
    auto chain = [](int n, const char* op) {
        std::string s = "1";
        for (int i = 1; i < n; ++i) s += op + std::string("1");
        return s;
    };
    EXPECT_EQ(f.Eval(chain(257, "+")), "integer:257");
    EXPECT_EQ(f.Eval(chain(258, "+")), "error:Error in expression : 1");
    EXPECT_EQ(f.Eval(chain(100000, "-")).rfind("error:Error in expression : ", 0), 0u);
    // Long runs of signs, here and after NOT below, must be bounded as well. Only the error kind
    // is required, not its wording.
    EXPECT_EQ(f.Eval(std::string(100000, '-') + "1").rfind("error:", 0), 0u);
    EXPECT_EQ(f.Eval("NOT " + std::string(100000, '+') + "TRUE").rfind("error:", 0), 0u);
}

TEST(Evaluator, AggregatesStepInEveryPassAndReset) {
    TExprFixture f;
    TTestEnvironment env(f.context);
    env.Define("C", "1");
    // C can be evaluated only while its environment is acquired; otherwise evaluating the IF would
    // raise.
    env.Acquire();
    TRpEvaluator ev(f.context);
    ev.Environment = &env;
    ev.Compile("IF(C = 1, 0, COUNT)");
    EXPECT_TRUE(ev.HasAggregates());
    ev.ResetAggregates();
    // Three passes step COUNT to 3 although C = 1 selects the constant 0, which is why the result
    // below is still 0.
    for (int i = 0; i < 3; ++i) ev.Accumulate();
    EXPECT_EQ(f.Show(ev.Evaluate()), "integer:0");
    // The unchosen branch stepped too: no short-circuit.
    auto& literal = dynamic_cast<TRpEvElementConstant&>(env.FindVariable("C")->Evaluator().Queue()->Item(0));
    // Changes the constant inside C's own compiled queue. The IF sees the new value without
    // compiling again, since C is evaluated anew with the expression, and now it takes the COUNT
    // branch.
    literal.Value = TRpEvResult::Integer(0);
    EXPECT_EQ(f.Show(ev.Evaluate()), "integer:3");
    // Plain evaluations do not step.
    EXPECT_EQ(f.Show(ev.Evaluate()), "integer:3");
    // C is still 0 here, so the 0 that follows comes from the reset counter and not from the other
    // branch of the IF.
    ev.ResetAggregates();
    EXPECT_EQ(f.Show(ev.Evaluate()), "integer:0");
    // Compiling again replaces the queue, and the aggregate flag has to go with the old one.
    ev.Compile("1 + 2");
    EXPECT_FALSE(ev.HasAggregates());
    env.Release();
}

TEST(Evaluator, VariablesAndTheirLifetime) {
    TExprFixture f;
    // The context becomes the owner through the unique_ptr below; this plain pointer is kept only
    // to define variables and read the count, and must not be deleted here.
    auto* global = new TTestEnvironment(f.context);
    f.context.SetGlobalEnvironment(std::unique_ptr<IRpEvEnvironment>(global));
    global->Define("G", "'global'");
    global->Define("X", "1");
    TTestEnvironment local(f.context);
    local.Define("X", "2");
    local.Define("ES", "FALSE");
    local.Define("NOTES", "'notes'");
    local.Define("X-Y", "5");
    // A variable that refers to itself. Evaluating it must end in an error value instead of
    // endless recursion.
    local.Define("SELF", "SELF + 1");
    local.Acquire();

    // Declared after the local environment, so it is destroyed first and never outlives the
    // environment it points to.
    TRpEvaluator ev(f.context);
    ev.Environment = &local;
    // The count is compared with this starting value, so the test does not depend on it being
    // zero.
    const int before = global->Count();
    ev.Compile("G");
    EXPECT_EQ(global->Count(), before + 1);  // compiling acquires the global environment
    EXPECT_EQ(f.Show(ev.Evaluate()), "string:global");
    ev.Release();
    EXPECT_EQ(global->Count(), before);
    // Local before global; NOTES reads as NOT ES, the bracketed name is the variable.
    const std::vector<TCase> cases = {
        {"X", "integer:2"},
        {"x + 1", "integer:3"},
        {"NOTES", "boolean:True"},
        {"[NOTES]", "string:notes"},
        {"1 - [x-y]", "integer:-4"},
        {"10 - 1 - [x-y]", "integer:4"},
        {"SELF", "error:Recursive calls not allowed"},
    };
    // NOTES gives True because ES is FALSE. In 10 - 1 - [x-y] the signs of the right-hand text are
    // exchanged, but the hyphen inside the brackets must stay, or the name X-Y would no longer be
    // found: 10 - 1 - 5 = 4.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.Show(ev.EvaluateOnce(c.text)), c.expected);
    }
    // A queue that outlives the variable it refers to gives an error value.
    ev.Compile("X + 1");
    // The compiled queue still refers to X at this point. Evaluating it must notice the removal
    // and not follow a pointer to a variable that is gone. The global X does not step in either,
    // because the name was bound when the queue was compiled.
    local.Remove("X");
    EXPECT_EQ(f.Show(ev.Evaluate()), "error:Unknown function : X");
    ev.Release();
    local.Release();
}

TEST(Evaluator, VariableOfAnUnacquiredEnvironmentRaises) {
    TExprFixture f;
    TTestEnvironment local(f.context);
    local.Define("V", "1");
    TRpEvaluator ev(f.context);
    ev.Environment = &local;
    // Compiling finds V although the environment is not acquired; the exception comes only with
    // Evaluate.
    ev.Compile("V + 1");
    EXPECT_THROW(ev.Evaluate(), ERpError);
    // The guard is cleared after the exception.
    EXPECT_FALSE(local.FindVariable("V")->InEvaluate());
    // Acquiring is enough to recover: the queue compiled before the exception is used again and
    // gives 1 + 1 = 2. A guard left set would make V look like a recursive call.
    local.Acquire();
    EXPECT_EQ(f.Show(ev.Evaluate()), "integer:2");
    local.Release();
}

TEST(Evaluator, DataSetListOwnership) {
    TExprFixture f;
    TRpEvaluator ev(f.context);
    // With no list set the evaluator supplies one itself, and asking again must give the same
    // list.
    TRpDataSetList* own = ev.GetDataSets();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(ev.GetDataSets(), own);
    TRpDataSetList mine;
    // This list lives on the stack, so the evaluator may use it but must not delete it, neither
    // when another is set nor when it is destroyed.
    ev.SetDataSets(&mine);
    EXPECT_EQ(ev.GetDataSets(), &mine);
    ev.SetDataSets(nullptr);
    // Requires only that the caller's list is let go; whether the earlier list comes back is left
    // open.
    EXPECT_NE(ev.GetDataSets(), &mine);
}

TEST(ExprContext, GlobalVariablesCapturedWhenMade) {
    TExprFixture f;
    // One hour in milliseconds. The start time below stays 12:00:00 because it was taken when the
    // context was made. The values carry quotes since they are expression texts that evaluate to
    // strings.
    f.clock.Advance(3600 * 1000);
    EXPECT_EQ(f.context.AppStartTimeExpression(), "'12:00:00'");
    EXPECT_EQ(f.context.AppStartDateExpression(), "'2023-03-15'");
    EXPECT_EQ(f.context.AppNameExpression(), "'QMX'");
    EXPECT_EQ(f.context.ArgumentSeparator, ',');
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// One record with a field of every class, and a second dataset.
struct TFieldFixture : exprtest::TExprFixture {
    TMemDataSet main;
    TMemDataSet other;
    TRpDataSetList list{&main, &other};
    TFieldFixture() {
        main.SetName("Main");
        main.SetFields({{"S", TFieldType::ftString},
                        {"W", TFieldType::ftWideString},
                        {"M", TFieldType::ftMemo},
                        {"I", TFieldType::ftInteger},
                        {"SI", TFieldType::ftSmallint},
                        {"LI", TFieldType::ftLargeint},
                        {"WO", TFieldType::ftWord},
                        {"F", TFieldType::ftFloat},
                        {"CU", TFieldType::ftCurrency},
                        {"BC", TFieldType::ftBCD},
                        {"FB", TFieldType::ftFMTBcd},
                        {"B", TFieldType::ftBoolean},
                        {"D", TFieldType::ftDate},
                        {"T", TFieldType::ftTime},
                        {"DT", TFieldType::ftDateTime},
                        {"TS", TFieldType::ftTimeStamp}});
        main.Open();
        // The values follow the order of the fields above. 4294967301 is 2^32 + 5, chosen so that
        // cutting it to 32 bits shows; dates and times are given as strings and the boolean as the
        // integer 1.
        main.AppendRecord({std::string("text"), std::string("\xC5\x81\xC3\xB3\xC5\xBA"), std::string("memo"),
                           int64_t{-7}, int64_t{300}, int64_t{4294967301}, int64_t{65535}, 2.5, 1.25, 0.5, 3.75,
                           int64_t{1}, std::string("2023-03-15"), std::string("12:30:00"),
                           std::string("2023-03-15 12:30:00"), std::string("2023-03-15 12:30:00")});
        other.SetName("Other");
        other.SetFields({{"I", TFieldType::ftInteger}, {"ONLY", TFieldType::ftInteger}});
        other.Open();
        other.AppendRecord({int64_t{99}, int64_t{42}});
    }
    // A new evaluator for each call keeps one case from affecting the next. The list is set first
    // because field names are looked up in it.
    std::string EvalOn(const std::string& text) {
        TRpEvaluator ev(context);
        ev.SetDataSets(&list);
        return Show(ev.EvaluateOnce(text));
    }
};

// LI gives 4294967301 - 4294967296 = 5. WO stays 65535, where a signed 16-bit reading would give
// -1. Dates and times arrive as strings, so operators treat them as text, and a memo gives an
// error value.
TEST(EvaluatorFields, KindByFieldClass) {
    TFieldFixture f;
    const std::vector<TCase> cases = {
        {"S", "string:text"},
        {"W + '!'", "string:\xC5\x81\xC3\xB3\xC5\xBA!"},
        {"M", "error:Field M is of unknown type"},
        {"I", "integer:-7"},
        {"SI", "integer:300"},
        {"LI", "integer:5"},  // the low 32 bits
        {"WO", "integer:65535"},
        {"F", "float:2.5"},
        {"CU", "float:1.25"},
        {"BC", "float:0.5"},
        {"FB", "float:3.75"},
        {"B", "boolean:True"},
        {"D", "string:2023-03-15"},
        {"T", "string:12:30:00"},
        {"DT", "string:2023-03-15 12:30:00"},
        {"TS", "string:2023-03-15 12:30:00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.EvalOn(c.text), c.expected);
    }
}

// A name with a dataset in front is searched in that dataset only: main.only is unknown even
// though Other has the field. Without a prefix the list order decides, so "i" is Main's -7 and not
// 99.
TEST(EvaluatorFields, NamesFoundInListOrder) {
    TFieldFixture f;
    const std::vector<TCase> cases = {
        {"i", "integer:-7"},  // the first dataset that has the field
        {"only", "integer:42"},  // later datasets are searched too
        {"other.i", "integer:99"},  // a dataset by its name, any letter case
        {"MAIN.I + 1", "integer:-6"},
        {"[Other.Only]", "integer:42"},
        {"main.only", "error:Unknown function : MAIN.ONLY"},
        {"none.i", "error:Unknown function : NONE.I"},
        {"[nothing]", "error:Unknown function : nothing"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.EvalOn(c.text), c.expected);
    }
}

// The dataset makes its fields anew when it reopens; a compiled queue keeps
// reading the field by its index.
TEST(EvaluatorFields, FieldsRefetchedAfterReopening) {
    TFieldFixture f;
    TRpEvaluator ev(f.context);
    ev.SetDataSets(&f.list);
    ev.Compile("other.only * 2");
    EXPECT_EQ(f.Show(ev.Evaluate()), "integer:84");
    // The record survives closing and reopening, so the same queue must read 42 again and give 84
    // without another Compile.
    f.other.Close();
    f.other.Open();
    EXPECT_EQ(f.Show(ev.Evaluate()), "integer:84");
    f.other.Close();
    // Only one field is left, so the index compiled for ONLY lies past the end. The evaluator has
    // to report this as an error value and not read there.
    f.other.SetFields({{"I", TFieldType::ftInteger}});
    f.other.Open();
    EXPECT_EQ(f.Show(ev.Evaluate()), "error:Field ONLY is of unknown type");
}

// A queue compiled once reads a field by the class it has now: a dataset
// reopened with another type at the same place gives that type's value.
TEST(EvaluatorFields, AFieldReopenedWithAnotherTypeReadsByItsNewClass) {
    TFieldFixture f;
    TRpEvaluator ev(f.context);
    ev.SetDataSets(&f.list);
    ev.Compile("other.only");
    EXPECT_EQ(f.Show(ev.Evaluate()), "integer:42");
    // The rows run in order against one queue. A good row after the memo shows that an error does
    // not stick, and the last row goes back to the integer type the queue was compiled with.
    const struct {
        TFieldType type;
        TFieldValue value;
        const char* expected;
    } cases[] = {
        {TFieldType::ftString, std::string("abc"), "string:abc"},
        {TFieldType::ftFloat, 1.5, "float:1.5"},
        {TFieldType::ftMemo, std::string("memo"), "error:Field ONLY is of unknown type"},
        {TFieldType::ftBoolean, int64_t{0}, "boolean:False"},
        {TFieldType::ftInteger, int64_t{7}, "integer:7"},
    };
    for (const auto& c : cases) {
        // The field name is the same in all rows, so the expected text is what tells them apart in
        // a failure message.
        SCOPED_TRACE(c.expected);
        f.other.Close();
        // ONLY stays in second place, since the queue finds the field by its index; only the type
        // changes, and it is set while the dataset is closed.
        f.other.SetFields({{"I", TFieldType::ftInteger}, {"ONLY", c.type}});
        f.other.Open();
        f.other.AppendRecord({int64_t{1}, c.value});
        EXPECT_EQ(f.Show(ev.Evaluate()), c.expected);
    }
}

}  // namespace
}  // namespace qmx
