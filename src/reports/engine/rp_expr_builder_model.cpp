/*
 * Turns what the user picks or types in the expression builder, the variable grid and the text
 * settings dialogs into expression text, environment changes and control properties, and back into
 * text to show. Most of it is stateless string work: a function's argument code drives its
 * category, its argument labels and whether its call gets parentheses. Validation is the delicate
 * part, because it compiles against shared, counted environments and has to leave the global count
 * as it found it; two scope guards see to that. The grid and the settings functions write straight
 * through to the environment or control they are given, keeping no copy.
 */
#include "reports/engine/rp_expr_builder_model_p.h"

#include <exception>

#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_functions.h"
#include "reports/engine/rp_text.h"

namespace qmx {

namespace {

// Holds an environment acquired for as long as the scope lasts.
class TAcquired {
public:
    // A null environment is accepted and makes both ends do nothing, so callers need no test of
    // their own. The environment must outlive the scope.
    explicit TAcquired(IRpEvEnvironment* environment) : environment_(environment) {
        if (environment_) environment_->Acquire();
    }
    ~TAcquired() {
        if (environment_) environment_->Release();
    }
    // A copy would release the same acquisition a second time.
    TAcquired(const TAcquired&) = delete;
    TAcquired& operator=(const TAcquired&) = delete;

private:
    IRpEvEnvironment* environment_;
};

// Brings the global environment's count back to what it was when the scope
// began: the local variables' evaluators acquire it as they compile, and
// their releases come while the local environment releases, when the
// release guard ignores them. Without this every validation with a local
// environment would raise the global count for good.
class TGlobalCountKept {
public:
    // The cast gives nullptr for a null environment or one of another class; the destructor then
    // does nothing.
    explicit TGlobalCountKept(IRpEvEnvironment* global)
        : global_(dynamic_cast<TRpEvEnvironment*>(global)), held_(global_ ? global_->PrepareCount() : 0) {}
    ~TGlobalCountKept() {
        while (global_ && global_->PrepareCount() > held_) global_->Release();
    }
    TGlobalCountKept(const TGlobalCountKept&) = delete;
    TGlobalCountKept& operator=(const TGlobalCountKept&) = delete;

private:
    // Must stay declared before held_, whose initializer reads it.
    TRpEvEnvironment* global_;
    int held_;
};

}  // namespace

// ---- expression builder --------------------------------------------------------

const std::vector<std::string>& RpFunctionCategories() {
    // The position in this list is the digit that starts an argument code: "Date & time" is 1,
    // "Other" is 7. Reordering the list would move functions to the wrong category.
    static const std::vector<std::string> categories = {"All",      "Date & time", "Math & trig", "Statistical",
                                                        "Database", "Logical",     "Information", "Other"};
    return categories;
}

// The pointers refer to the library's own entries, so the result must not be used after the
// library has gone.
std::vector<const TRpLibraryEntry*> RpFunctionsOfCategory(const TRpLibrary& library, int category) {
    std::vector<const TRpLibraryEntry*> result;
    if (category < 0 || category >= static_cast<int>(RpFunctionCategories().size())) return result;
    // One character holds the category, so this works for indexes up to 9 only.
    const char digit = static_cast<char>('0' + category);
    for (int i = 0; i < library.Count(); ++i) {
        const TRpLibraryEntry& entry = library.EntryAt(i);
        // An entry with an empty argument code shows up under "All" alone.
        if (category == 0 || (!entry.ArgumentCode.empty() && entry.ArgumentCode.front() == digit))
            result.push_back(&entry);
    }
    return result;
}

// Only the first bar splits: "A|B|C" gives "A" and "B|C". Without a bar the whole text is the
// syntax.
TRpFunctionTexts RpSplitFunctionDescription(std::string_view description) {
    const size_t bar = description.find('|');
    if (bar == std::string_view::npos) return {std::string(description), {}};
    return {std::string(description.substr(0, bar)), std::string(description.substr(bar + 1))};
}

// "2NS" gives "NS". The test for empty is needed because substr(1) raises on an empty view.
std::string RpArgumentLetters(std::string_view argumentCode) {
    return argumentCode.empty() ? std::string() : std::string(argumentCode.substr(1));
}

std::string RpArgumentLabel(char letter, int number) {
    const std::string n = std::to_string(number);
    switch (letter) {
        case 'N': return "Argument " + n + " - numeric value";
        case 'S': return "Argument " + n + " - text Value";
        case 'B': return "Argument " + n + " - logical value";
        default: return "Argument " + n + " - value";
    }
}

std::string RpParameterHeading(int number, std::string_view syntax) {
    return "Enter " + std::to_string(number) + ". parameter for " + std::string(syntax);
}

std::string RpJoinArguments(const std::vector<std::string>& arguments) {
    std::string joined;
    for (const std::string& a : arguments) {
        // The test looks at the joined text, not at the position: "", "A", "" gives "A,", so an
        // empty argument after a text still gets its separator.
        if (!joined.empty()) joined += ',';
        joined += a;
    }
    return joined;
}

std::string RpFunctionCallText(std::string_view name, std::string_view argumentCode,
                               const std::vector<std::string>& arguments) {
    // A code such as "3" has a category but no letters, so the arguments are ignored and no
    // parentheses are written.
    if (RpArgumentLetters(argumentCode).empty()) return std::string(name);
    return std::string(name) + "(" + RpJoinArguments(arguments) + ")";
}

std::string RpOperatorText(std::string_view caption) { return " " + std::string(caption) + " "; }

std::string RpRemoveLineBreaks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // When the carriage return is the last character, i ends up beyond the size; the "<"
            // in the loop condition still stops there.
            ++i;  // and the character after it
            continue;
        }
        if (text[i] == '\n') continue;  // the edit's own line ends
        result += text[i];
    }
    return result;
}

std::string RpValidationMessage(TRpExprContext& context, TRpEvEnvironment* local, TRpDataSetList* dataSets,
                                std::string_view text) {
    try {
        // Taken first and released last, so the global variables stay compiled throughout. It
        // stands inside the try so that an exception while acquiring also becomes a message.
        TAcquired global(context.GlobalEnvironment());
        TRpEvResult value;
        {
            // The order of these locals matters: they are destroyed in reverse, so own releases
            // the local environment before kept counts. Say the global count is 1 here and two
            // local variables compile, making it 3. Their releases are ignored by the release
            // guard, and kept then releases twice to get back to 1.
            TGlobalCountKept kept(context.GlobalEnvironment());
            TAcquired own(local);
            TRpEvaluator evaluator(context);
            evaluator.SetDataSets(dataSets);
            evaluator.Environment = local;
            value = evaluator.EvaluateOnce(RpRemoveLineBreaks(text));
        }
        // ResultToText raises for an error value and would put its own prefix in front of the
        // message, so errors bypass it and are reported from value.Text.
        const std::string valueText =
            value.Kind == TRpEvKind::evError ? std::string() : ResultToText(value, context.FormatSettings());
        if (!valueText.empty()) return "There are no errors. The result is : " + valueText;
        return "ERROR: " + value.Text;
    } catch (const std::exception& e) {
        // The scopes above have unwound by now, so the environments are already released when the
        // message is built.
        return "ERROR: " + std::string(e.what());
    }
}

// ---- variable editor ------------------------------------------------------------

int TRpVariableGrid::RowCount() const { return (environment_ ? environment_->Count() : 0) + 1; }

// Row 1 shows variable 0, because the headings take row 0. Rows outside the environment give an
// empty text.
std::string TRpVariableGrid::Cell(int column, int row) const {
    if (row == 0) return column == NameColumn ? "Name" : "Expression";
    if (!environment_ || row < 1 || row > environment_->Count()) return {};
    if (column == NameColumn) return environment_->Get(row - 1);
    const std::shared_ptr<TRpEvEmbeddedFunction> variable = environment_->Variable(row - 1);
    return variable ? variable->Expression() : std::string();
}

std::string TRpVariableGrid::EditCell(int column, int row, const std::string& text) {
    if (!environment_ || row < 1 || row > environment_->Count()) return {};
    const int index = row - 1;
    if (column == NameColumn) {
        environment_->Put(index, AnsiUpperCase(text));
        return text;
    }
    // A prepared environment has already compiled its variables from their expressions, so the
    // edit is refused and the stored text returned. Renaming above is not held back by this.
    if (environment_->IsPrepared()) return Cell(column, row);
    environment_->SetExpression(index, text);
    return text;
}

// ---- control settings dialogs ------------------------------------------------------

TRpTextSettings RpReadTextSettings(const TRpCustomLabel& control, const TFormatSettings& fs) {
    TRpTextSettings s;
    // An expression control is itself a label, so it has to be recognised first; Mask stays empty
    // for other labels.
    if (const auto* expr = dynamic_cast<const TRpExpr*>(&control)) {
        s.Text = expr->GetExpression();
        s.Mask = expr->GetMask();
    } else {
        s.Text = control.GetCaption();
    }
    // The sizes are written with fs, so RpApplyTextSettings needs the same settings to read them
    // back, for instance where the decimal separator is a comma.
    s.Width = FloatToStr(control.Size().GetWidth(), fs);
    s.Height = FloatToStr(control.Size().GetHeight(), fs);
    s.AutoSize = control.GetAutoSize();
    s.Stretch = control.GetAutoStretch();
    s.Transparent = control.GetTransparent();
    return s;
}

void RpApplyTextSettings(const TRpTextSettings& s, TRpCustomLabel& control, const TFormatSettings& fs) {
    if (auto* expr = dynamic_cast<TRpExpr*>(&control)) {
        expr->SetExpression(s.Text);
        expr->SetMask(s.Mask);
    } else {
        control.SetCaption(s.Text);
    }
    control.SetAutoSize(s.AutoSize);
    control.SetAutoStretch(s.Stretch);
    control.SetTransparent(s.Transparent);
    // Last: a new text or flag lays the control out again, and the typed size wins.
    double v = 0;
    // Each size stands alone: with "abc" as width and "20" as height, the width stays and the
    // height becomes 20.
    if (TryStrToFloat(s.Width, v, fs)) control.Size().SetWidth(v);
    if (TryStrToFloat(s.Height, v, fs)) control.Size().SetHeight(v);
}

}  // namespace qmx
