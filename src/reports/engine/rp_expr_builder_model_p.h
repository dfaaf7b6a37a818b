// What the expression builder, the variable editor and the settings dialogs
// of label and expression controls decide, kept free of windows so the forms
// only show it: the function categories, the argument rows and how their
// texts join into a call, the validation message, the variable grid's edits
// and the settings fields written back to a control.
//
// Window thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/sysutils.h"
#include "reports/engine/rp_evaluator.h"

namespace qmx {

class TRpCustomLabel;
class TRpEvEnvironment;
class TRpLibrary;
struct TRpLibraryEntry;

// ---- expression builder --------------------------------------------------------

// "All", then the categories in the order of their digit in the argument code.
const std::vector<std::string>& RpFunctionCategories();
// The entries of category index (0: all) in registration order; an index out
// of range lists nothing.
std::vector<const TRpLibraryEntry*> RpFunctionsOfCategory(const TRpLibrary& library, int category);

// The syntax (before the first "|") and the description (after it).
struct TRpFunctionTexts {
    std::string Syntax;
    std::string Description;
};
TRpFunctionTexts RpSplitFunctionDescription(std::string_view description);
// The argument letters of an argument code (the code without its category digit).
std::string RpArgumentLetters(std::string_view argumentCode);
// "Argument %d - numeric value" and its kin for N, S, B and any other letter.
std::string RpArgumentLabel(char letter, int number);
// "Enter %d. parameter for %s": the heading of a nested builder for an argument.
std::string RpParameterHeading(int number, std::string_view syntax);
// The argument texts joined with ","; no separator goes in front of a text
// while the joined text is still empty, so empty leading arguments vanish.
std::string RpJoinArguments(const std::vector<std::string>& arguments);
// What "Continue" inserts: name(joined arguments), or the bare name for a
// function without argument letters.
std::string RpFunctionCallText(std::string_view name, std::string_view argumentCode,
                               const std::vector<std::string>& arguments);
// An operator button's caption with a space before and after.
std::string RpOperatorText(std::string_view caption);
// Removes every line break: a carriage return and the character after it,
// and a line feed of its own (how the edit ends its lines here).
std::string RpRemoveLineBreaks(std::string_view text);

// "Valida&te": compiles and evaluates text once with the datasets listed (not
// owned; may be nullptr) and the local environment (may be nullptr), holding
// the global and the local environment acquired meanwhile. "There are no
// errors. The result is : " with the value's text, or "ERROR: " with the
// error's message.
std::string RpValidationMessage(TRpExprContext& context, TRpEvEnvironment* local, TRpDataSetList* dataSets,
                                std::string_view text);

// ---- variable editor ------------------------------------------------------------

// The grid of the variable editor over one environment (not owned; nullptr:
// an empty grid): row 0 holds the headings, row i + 1 the variable of line i.
class TRpVariableGrid {
public:
    static constexpr int NameColumn = 0;
    static constexpr int ExpressionColumn = 1;

    explicit TRpVariableGrid(TRpEvEnvironment* environment) : environment_(environment) {}
    TRpEvEnvironment* Environment() const { return environment_; }

    int RowCount() const;
    std::string Cell(int column, int row) const;
    // Typing text into a cell: a name cell renames the variable to the
    // upper-cased text; an expression cell gives the variable that
    // expression unless the environment is prepared. Answers what the cell
    // shows afterwards (the stored expression when the edit was refused).
    std::string EditCell(int column, int row, const std::string& text);

private:
    TRpEvEnvironment* environment_;
};

// ---- control settings dialogs ------------------------------------------------------

// The fields of "Text Settings" and "Expression settings".
struct TRpTextSettings {
    std::string Text;  // caption or expression
    std::string Width;
    std::string Height;
    bool AutoSize = false;
    bool Stretch = false;
    bool Transparent = false;
    std::string Mask;  // expression controls only
};

// The fields as the control holds them: sizes in report units as general
// float texts.
TRpTextSettings RpReadTextSettings(const TRpCustomLabel& control, const TFormatSettings& fs);
// Writes the fields back. A width or height that is empty or not a number
// keeps the control's value: OK never fails on it.
void RpApplyTextSettings(const TRpTextSettings& settings, TRpCustomLabel& control, const TFormatSettings& fs);

}  // namespace qmx
