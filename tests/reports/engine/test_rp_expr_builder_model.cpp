// The expression builder's decisions without its windows: the functions of a
// category, the call text made from argument rows, the validation message,
// line breaks removed on OK, the variable grid's edits and the settings
// fields written back to label and expression controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_expr_builder_model_p.h"
#include "reports/engine/rp_functions.h"
#include "reports/engine/rp_text.h"
#include "expr_fixture.h"
#include "report_controls_fixture.h"

namespace qmx {
namespace {

// The real function library and global environment, as the builder sees them.
class BuilderModel : public ::testing::Test {
protected:
    // PageNumber's value is itself an expression, the literal 7, so a validation that uses it
    // evaluates the variable as well.
    void SetUp() override {
        InstallExpressionFunctions(context);
        InstallGlobalEnvironment(context);
        local = std::make_unique<TRpEvEnvironment>(context);
        local->DefineVariable("PageNumber", "7");
    }
    // The cast relies on InstallExpressionFunctions having put a TRpFunctionLibrary into the
    // context, so this works only once SetUp has run.
    const TRpLibrary& Library() const { return *dynamic_cast<TRpFunctionLibrary*>(context.Functions()); }
    std::vector<std::string> Names(int category) const {
        std::vector<std::string> names;
        for (const TRpLibraryEntry* e : RpFunctionsOfCategory(Library(), category)) names.push_back(e->Name);
        return names;
    }

    // Members are destroyed in reverse order, so the local environment goes before the context it
    // was built on, and the context before its clock.
    TFakeClock clock{1000, 45000.5};
    TRpExprContext context{clock, TFormatSettings::Invariant(), "QMX"};
    std::unique_ptr<TRpEvEnvironment> local;
};

TEST_F(BuilderModel, CategoriesListTheirFunctionsInRegistrationOrder) {
    // A category number is a position in this list, so 0 to 7 are valid; 8 and -1 below lie just
    // outside and give an empty list rather than a failure.
    ASSERT_EQ(RpFunctionCategories().size(), 8u);
    EXPECT_EQ(RpFunctionCategories()[3], "Statistical");
    EXPECT_EQ(Names(3), (std::vector<std::string>{"SUM", "COUNT", "MAX", "MIN", "AVERAGE"}));
    EXPECT_TRUE(Names(4).empty());  // "Database"
    // Category 0 is not a group of its own: it holds every registered function, so its size must
    // equal the library's count.
    EXPECT_EQ(static_cast<int>(Names(0).size()), Library().Count());
    EXPECT_TRUE(Names(8).empty());
    EXPECT_TRUE(Names(-1).empty());
}

TEST_F(BuilderModel, ArgumentRowsJoinIntoTheInsertedCall) {
    const TRpLibraryEntry* copy = Library().Find("COPY");
    ASSERT_NE(copy, nullptr);
    // COPY's argument code is 7SNN. The leading digit is not an argument, which leaves the three
    // letters S, N and N, one per input row.
    const std::string letters = RpArgumentLetters(copy->ArgumentCode);
    ASSERT_EQ(letters.size(), 3u);
    EXPECT_EQ(RpArgumentLabel(letters[0], 1), "Argument 1 - text Value");
    EXPECT_EQ(RpArgumentLabel(letters[1], 2), "Argument 2 - numeric value");
    EXPECT_EQ(RpArgumentLabel('B', 3), "Argument 3 - logical value");
    EXPECT_EQ(RpArgumentLabel('V', 4), "Argument 4 - value");
    const TRpFunctionTexts texts = RpSplitFunctionDescription(copy->Description);
    EXPECT_EQ(RpParameterHeading(2, texts.Syntax), "Enter 2. parameter for " + texts.Syntax);
    // Putting the two halves together again with the bar shows that the split loses nothing,
    // neither a character of the syntax nor one of the explanation.
    EXPECT_EQ(texts.Syntax + "|" + texts.Description, copy->Description);

    struct Case {
        std::vector<std::string> args;
        std::string inserted;
    };
    // A comma is added only once there is text before it. With 'abc', an empty row and 2, the
    // second row adds a bare comma and the third adds ",2", giving two commas. With two empty rows
    // first, nothing stands before the 2, so no comma appears at all.
    const Case cases[] = {
        {{"'abc'", "1", "2"}, "COPY('abc',1,2)"},
        {{"", "1", "2"}, "COPY(1,2)"},  // an empty first argument is left out
        {{"", "", "2"}, "COPY(2)"},
        {{"'abc'", "", "2"}, "COPY('abc',,2)"},  // once joined, an empty one keeps its place
        {{"", "", ""}, "COPY()"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RpFunctionCallText(copy->Name, copy->ArgumentCode, c.args), c.inserted) << c.inserted;
    // A function without argument letters is inserted as its bare name.
    const TRpLibraryEntry* count = Library().Find("COUNT");
    ASSERT_NE(count, nullptr);
    // The argument code decides, not the rows: the "x" passed here is dropped and no parentheses
    // are written.
    EXPECT_EQ(RpFunctionCallText(count->Name, count->ArgumentCode, {"x"}), "COUNT");
    EXPECT_EQ(RpOperatorText("<>"), " <> ");
}

TEST_F(BuilderModel, ValidationShowsTheValueOrTheError) {
    TRpEvaluator direct(context);
    // The expected message comes from the evaluator itself, so the first case fixes only the
    // prefix and the passing on of the text, not the wording of the compile error.
    const std::string compileError = direct.EvaluateOnce("1 +").Text;
    ASSERT_FALSE(compileError.empty());
    struct Case {
        std::string text;
        std::string message;
    };
    // PAGENUMBER finds the variable defined as PageNumber because names ignore case, and 7*2 gives
    // 14. The result is shown as plain text, without its kind or quotes.
    const Case cases[] = {
        {"1 +", "ERROR: " + compileError},
        {"1+2", "There are no errors. The result is : 3"},
        {"COPY('abc',1,2)", "There are no errors. The result is : ab"},
        {"PAGENUMBER*2", "There are no errors. The result is : 14"},  // the local environment
        {"1=1", "There are no errors. The result is : True"},
        {"1.5", "There are no errors. The result is : 1.5"},
        {"APPNAME", "There are no errors. The result is : QMX"},  // the global one
        {"1\r\n+2", "There are no errors. The result is : 3"},  // line breaks removed
        {"''", "ERROR: "},  // an empty text is no result
    };
    for (const Case& c : cases)
        EXPECT_EQ(RpValidationMessage(context, local.get(), nullptr, c.text), c.message) << c.text;
    // The environments are released again.
    EXPECT_FALSE(local->IsPrepared());
    // The global environment may already be held elsewhere, so its count is compared with the one
    // before the call instead of with zero. An acquire without its release would leave it one
    // higher.
    auto* global = dynamic_cast<TRpEvEnvironment*>(context.GlobalEnvironment());
    const int globalCount = global->PrepareCount();
    RpValidationMessage(context, nullptr, nullptr, "APPNAME");
    EXPECT_EQ(global->PrepareCount(), globalCount);
    // With a null local environment the variable is unknown. Finding the prefix at position 0 is a
    // starts-with test that leaves the rest of the message open.
    EXPECT_EQ(RpValidationMessage(context, nullptr, nullptr, "PAGENUMBER").rfind("ERROR: ", 0), 0u);
}

TEST(BuilderLineBreaks, ACarriageReturnGoesWithTheCharacterAfterIt) {
    // The carriage return takes the line feed with it, so a Windows line break vanishes as one. In
    // the fourth case the first return takes the second, the third takes the line feed, and only x
    // is left. A return at the very end has nothing to take, and a lone line feed is removed by
    // itself.
    EXPECT_EQ(RpRemoveLineBreaks("SUM(\r\nA)"), "SUM(A)");
    EXPECT_EQ(RpRemoveLineBreaks("1\r\n+\r\n2"), "1+2");
    EXPECT_EQ(RpRemoveLineBreaks("1\r"), "1");
    EXPECT_EQ(RpRemoveLineBreaks("\r\r\r\nx"), "x");
    EXPECT_EQ(RpRemoveLineBreaks("a\nb\n"), "ab");
}

TEST_F(BuilderModel, TheGridRenamesAndReplacesButResetsAPreparedExpression) {
    local->DefineVariable("Twice", "PAGENUMBER*2");
    TRpVariableGrid grid(local.get());
    // Row 0 carries the headings, so two variables make three rows and the second variable sits in
    // row 2. Cells are addressed by column first, then row.
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(0, 0), "Name");
    EXPECT_EQ(grid.Cell(1, 0), "Expression");
    EXPECT_EQ(grid.Cell(0, 2), "TWICE");
    EXPECT_EQ(grid.Cell(1, 2), "PAGENUMBER*2");

    // EditCell returns the text the cell should show after the edit. The validation then acquires
    // and releases the environment by itself, compiling the new expression: 7*3 is 21.
    EXPECT_EQ(grid.EditCell(1, 2, "PAGENUMBER*3"), "PAGENUMBER*3");
    EXPECT_EQ(RpValidationMessage(context, local.get(), nullptr, "TWICE"), "There are no errors. The result is : 21");

    // While the environment is acquired its variables are prepared, so a new expression is
    // refused: EditCell hands back the old text and the stored one stays.
    local->Acquire();
    EXPECT_EQ(grid.EditCell(1, 2, "0"), "PAGENUMBER*3");
    EXPECT_EQ(grid.Cell(1, 2), "PAGENUMBER*3");
    local->Release();

    // A rename returns the name as typed, while the grid reads it back in upper case. The
    // expression moves with the new name, so THRICE still gives 21.
    EXPECT_EQ(grid.EditCell(0, 2, "thrice"), "thrice");
    EXPECT_EQ(grid.Cell(0, 2), "THRICE");
    EXPECT_EQ(RpValidationMessage(context, local.get(), nullptr, "THRICE"), "There are no errors. The result is : 21");
    EXPECT_EQ(grid.EditCell(1, 9, "x"), "");  // no such row

    // Without an environment only the heading row is left.
    TRpVariableGrid none(nullptr);
    EXPECT_EQ(none.RowCount(), 1);
}

using BuilderSettings = test::ReportControlsFixture;

TEST_F(BuilderSettings, FieldsRoundTripAndABadSizeKeepsTheControlsValue) {
    TRpExpr& expr = *Place<TRpExpr>(10, 10, 100, 20);
    expr.SetExpression("1+1");
    expr.SetMask("0.00");
    expr.Size().SetWidth(2.5);
    expr.Size().SetHeight(0.5);
    const TFormatSettings fs = TFormatSettings::Invariant();
    // Sizes travel as text in the given format settings, so the fields can later hold input that
    // is not a number.
    TRpTextSettings s = RpReadTextSettings(expr, fs);
    EXPECT_EQ(s.Text, "1+1");
    EXPECT_EQ(s.Mask, "0.00");
    EXPECT_EQ(s.Width, "2.5");
    EXPECT_EQ(s.Height, "0.5");

    struct Case {
        std::string width, height;
        double wantWidth, wantHeight;
    };
    // The rows build on each other because they are applied to the same control. The first sets 6
    // by 5, the next two must leave that alone, and the last changes the width to 8 while the
    // height of 5 survives from the first row.
    const Case cases[] = {
        {"6", "5", 6, 5},
        {"", "", 6, 5},  // empty: kept
        {"abc", "12x", 6, 5},  // not a number: kept
        {"8", "", 8, 5},
    };
    for (const Case& c : cases) {
        s.Width = c.width;
        s.Height = c.height;
        s.Text = "2*3";
        s.AutoSize = false;
        s.Stretch = true;
        s.Transparent = true;
        EXPECT_NO_THROW(RpApplyTextSettings(s, expr, fs));
        // The control rounds its size to whole pixels, so the value read back can differ slightly
        // from the one typed.
        EXPECT_NEAR(expr.Size().GetWidth(), c.wantWidth, 0.15) << c.width;  // whole pixels
        EXPECT_NEAR(expr.Size().GetHeight(), c.wantHeight, 0.15) << c.height;
    }
    EXPECT_EQ(expr.GetExpression(), "2*3");
    EXPECT_TRUE(expr.GetAutoStretch());
    EXPECT_TRUE(expr.GetTransparent());

    // The same Text field maps to the caption of a label, where for an expression control it maps
    // to the expression.
    TRpLabel& label = *Place<TRpLabel>(10, 40, 100, 20);
    label.SetCaption("Total");
    EXPECT_EQ(RpReadTextSettings(label, fs).Text, "Total");
    TRpTextSettings ls = RpReadTextSettings(label, fs);
    ls.Text = "Sum";
    RpApplyTextSettings(ls, label, fs);
    EXPECT_EQ(label.GetCaption(), "Sum");
}

}  // namespace
}  // namespace qmx
