// The report engine's expression language: values (TRpEvResult), the compiled
// queue of one expression (TRpFiFo) with its element classes, and the
// evaluator that compiles a text once and evaluates it per record.
//
// Whatever the text, compiling never fails as a whole: a part that cannot be
// compiled becomes an error element, and its message is the value. Only two
// things raise (ERpError): evaluating an evaluator that holds no compiled
// expression ("Evaluator not prepared") and ResultToText of an error value.
//
// Nothing here is process-wide: the function library, the global environment,
// the argument separator, the release guard, the clock and the locale live in
// one TRpExprContext, which the engine context (TRpEngine) owns; tests make
// their own. Window thread only; nothing is locked.
//
// Ownership: a queue owns its elements. A variable (TRpEvEmbeddedFunction) is
// owned by its environment through a shared_ptr; a queue refers to it only
// through a TRpEvElementWrapper holding a weak_ptr, so a queue compiled
// against an environment never reaches a freed variable: when the variable
// (or its whole environment) has gone, the wrapper gives an error value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/sysutils.h"
#include "reports/engine/rp_errors.h"

namespace qmx {

class IClock;
class TDataSet;
class TField;
class TRpEvaluator;
class TRpEvElementFunction;
class TRpEvEmbeddedFunction;
class TRpExprContext;
class TRpFiFo;

// ---- values -----------------------------------------------------------------

enum class TRpEvKind : uint8_t { evInteger, evFloat, evString, evBoolean, evError };

// One value, copied by value. Only the field named by Kind carries meaning;
// Text is the value of a string and the message of an error.
struct TRpEvResult {
    std::string Text;
    TRpEvKind Kind = TRpEvKind::evInteger;
    int32_t IntValue = 0;
    double FloatValue = 0.0;
    bool BoolValue = false;

    static TRpEvResult Integer(int32_t v);
    static TRpEvResult Float(double v);
    static TRpEvResult String(std::string text);
    static TRpEvResult Boolean(bool v);
    static TRpEvResult Error(std::string message);
};

// The value as text: integer digits, float by the locale's general format
// (15 significant digits), a string itself, "True" or "False". An error
// raises ERpError "Error in expression : " + its message.
std::string ResultToText(const TRpEvResult& value, const TFormatSettings& fs);

// The value's kind in the words of the operator messages: "integer", "float",
// "string", "boolean", "error".
const char* KindName(TRpEvKind kind);

// ---- elements ---------------------------------------------------------------

// One compiled element. The queue is in prefix order; an element that needs
// operands takes them from the queue with Next and evaluates them, so each
// element consumes exactly the elements of its sub-expressions.
class TRpEvElement {
public:
    TRpEvElement() = default;
    TRpEvElement(const TRpEvElement&) = delete;
    TRpEvElement& operator=(const TRpEvElement&) = delete;
    virtual ~TRpEvElement() = default;

    // Base: an integer 0 (no element of the language leaves it so).
    virtual TRpEvResult Evaluate(TRpFiFo& queue);
    virtual void ResetAggregate() {}

    bool IsAggregate = false;
};

// A built-in function: its arguments' elements follow it in the queue and
// end with a TRpEvElementArgumentEnd. The function library registers
// descendants; they read their arguments in Compute (and Accumulate).
class TRpEvElementFunction : public TRpEvElement {
public:
    // Collects the arguments (all of them, left to right), calls Accumulate
    // during an accumulate pass, then Compute, then frees the arguments.
    TRpEvResult Evaluate(TRpFiFo& queue) override;
    // One step of an aggregate during an accumulate pass. Base: nothing.
    virtual void Accumulate() {}
    // The result from the collected arguments. Base: kind evError, empty text.
    virtual TRpEvResult Compute();

    int ArgumentCount() const { return static_cast<int>(Arguments.size()); }
    // Argument i (0-based), valid until the arguments are freed; out of
    // range: kind evError, empty text.
    const TRpEvResult& ArgumentValue(int i) const;

protected:
    // For classes that replace Evaluate (COUNT): take arguments until the
    // argument end, and free them after.
    void CollectArguments(TRpFiFo& queue);
    void ReleaseArguments();
    // The context of the evaluation in progress; valid in Accumulate and
    // Compute (and between CollectArguments and ReleaseArguments).
    const TRpExprContext& Context() const { return *context_; }

    std::vector<TRpEvResult> Arguments;

private:
    const TRpExprContext* context_ = nullptr;
};

// Operator codes, in this order.
enum class TRpEvOpCode : uint8_t {
    opLess,
    opLessEqual,
    opGreater,
    opGreaterEqual,
    opEqual,
    opNotEqual,
    opAdd,
    opSubtract,
    opOr,
    opMultiply,
    opDivide,
    opAnd
};

class TRpEvElementOperator final : public TRpEvElement {
public:
    explicit TRpEvElementOperator(TRpEvOpCode op) : OpCode(op) {}
    // Both operands are always evaluated (no short-circuit).
    TRpEvResult Evaluate(TRpFiFo& queue) override;
    TRpEvOpCode OpCode;
};

// The operator on two values, as the operator element applies it.
TRpEvResult ApplyOperator(TRpEvOpCode op, TRpEvResult left, TRpEvResult right, const TFormatSettings& fs);

// NOT: inverts a boolean; anything else gives "Invalid use of NOT".
class TRpEvElementNot final : public TRpEvElement {
public:
    TRpEvResult Evaluate(TRpFiFo& queue) override;
};

class TRpEvElementConstant final : public TRpEvElement {
public:
    explicit TRpEvElementConstant(TRpEvResult value) : Value(std::move(value)) {}
    TRpEvResult Evaluate(TRpFiFo&) override { return Value; }
    TRpEvResult Value;
};

class TRpEvElementString final : public TRpEvElement {
public:
    explicit TRpEvElementString(std::string value) : Value(std::move(value)) {}
    TRpEvResult Evaluate(TRpFiFo&) override { return TRpEvResult::String(Value); }
    std::string Value;
};

class TRpEvElementError final : public TRpEvElement {
public:
    explicit TRpEvElementError(std::string message) : Message(std::move(message)) {}
    TRpEvResult Evaluate(TRpFiFo&) override { return TRpEvResult::Error(Message); }
    std::string Message;
};

// A dataset field, read at each evaluation. The dataset outlives the queue
// (the report frees the queue before its datasets).
class TRpEvElementDataField final : public TRpEvElement {
public:
    // The field's dataset and its index in the dataset's field list.
    static std::unique_ptr<TRpEvElementDataField> CreateForField(TField& field);
    TRpEvResult Evaluate(TRpFiFo& queue) override;

    TDataSet* DataSet = nullptr;
    int FieldIndex = -1;
    // Fetched again by FieldIndex at each evaluation (a dataset makes its
    // fields anew when it opens).
    TField* Field = nullptr;
    std::string FieldName;

private:
    // How the field's value is read, by the field's class. The dataset makes
    // the class from the field's type and kind, so the answer is kept for
    // that pair and asked again only when a reopened dataset changes it.
    enum class TRead : uint8_t { Unknown, String, Integer, Float, Boolean, DisplayText };
    static TRead ReadOf(const TField& field);
    TRead read_ = TRead::Unknown;
    int readType_ = -1, readKind_ = -1;
};

// Ends the argument list of a function.
class TRpEvElementArgumentEnd final : public TRpEvElement {};

// A reference to an environment's variable (not owned; see the file header).
class TRpEvElementWrapper final : public TRpEvElement {
public:
    TRpEvElementWrapper(std::weak_ptr<TRpEvEmbeddedFunction> target, std::string name)
        : Target(std::move(target)), Name(std::move(name)) {}
    // The variable's value; a variable that has gone gives the error
    // "Unknown function : %s" with Name.
    TRpEvResult Evaluate(TRpFiFo& queue) override;
    std::weak_ptr<TRpEvEmbeddedFunction> Target;
    std::string Name;
};

// ---- the queue --------------------------------------------------------------

class TRpFiFo {
public:
    explicit TRpFiFo(const TRpExprContext& context) : context_(&context) {}
    TRpFiFo(const TRpFiFo&) = delete;
    TRpFiFo& operator=(const TRpFiFo&) = delete;

    void Add(std::unique_ptr<TRpEvElement> element) { items_.push_back(std::move(element)); }
    void Rewind() { position_ = 0; }
    // The element at the read position, which moves on; nullptr at the end.
    TRpEvElement* Next() { return position_ < items_.size() ? items_[position_++].get() : nullptr; }
    size_t Position() const { return position_; }
    size_t Count() const { return items_.size(); }
    TRpEvElement& Item(size_t i) const { return *items_[i]; }
    const TRpExprContext& Context() const { return *context_; }

    // True during an accumulate pass.
    bool Aggregating = false;

private:
    const TRpExprContext* context_;
    std::vector<std::unique_ptr<TRpEvElement>> items_;
    size_t position_ = 0;
};

// ---- seams filled by the function library and the environment ---------------

// A registered function class: makes a fresh element.
using TRpEvElementClass = std::unique_ptr<TRpEvElementFunction> (*)();
template <class T>
std::unique_ptr<TRpEvElementFunction> RpElementClass() {
    return std::make_unique<T>();
}

// The function library as the compiler sees it.
class IRpFunctionLibrary {
public:
    virtual ~IRpFunctionLibrary() = default;
    // A fresh element of the function registered under name (already
    // upper-cased), or nullptr when no function has that name.
    virtual std::unique_ptr<TRpEvElementFunction> FindFunction(std::string_view name) const = 0;
};

// An environment of variables as the compiler sees it.
class IRpEvEnvironment {
public:
    virtual ~IRpEvEnvironment() = default;
    // Counted; the first Acquire compiles the variables, the Release that
    // brings the count back to 0 releases them.
    virtual void Acquire() = 0;
    virtual void Release() = 0;
    // The variable of that name (letter case ignored), or nullptr.
    virtual std::shared_ptr<TRpEvEmbeddedFunction> FindVariable(std::string_view name) = 0;
};

// ---- the expression context ---------------------------------------------------

// What every expression of one program shares. The engine context owns one;
// tests make their own. Destroying it frees the global environment first
// (its variables release into a context that no longer has one), then the
// function library.
class TRpExprContext {
public:
    // The start time is read from clock now; AppStartTime and AppStartDate
    // are its texts in the locale's long time and short date formats.
    // start: the program's start (AppStartTime, AppStartDate); unset: now.
    TRpExprContext(IClock& clock, TFormatSettings formatSettings, std::string appName,
                   std::optional<TDateTime> start = std::nullopt);
    TRpExprContext(const TRpExprContext&) = delete;
    TRpExprContext& operator=(const TRpExprContext&) = delete;
    ~TRpExprContext();

    IClock& Clock() const { return *clock_; }
    const TFormatSettings& FormatSettings() const { return formatSettings_; }
    TDateTime AppStart() const { return appStart_; }
    const std::string& AppName() const { return appName_; }
    // The global variables' expressions, captured when the context was made:
    // quoted string literals.
    std::string AppStartTimeExpression() const;
    std::string AppStartDateExpression() const;
    std::string AppNameExpression() const;

    // nullptr until the library is put in.
    IRpFunctionLibrary* Functions() const { return functions_.get(); }
    void SetFunctions(std::unique_ptr<IRpFunctionLibrary> library) { functions_ = std::move(library); }
    // nullptr until the environment is put in.
    IRpEvEnvironment* GlobalEnvironment() const { return globalEnvironment_.get(); }
    void SetGlobalEnvironment(std::unique_ptr<IRpEvEnvironment> environment) {
        globalEnvironment_ = std::move(environment);
    }

    // Separates function arguments.
    char ArgumentSeparator = ',';
    // Set while an environment releases its variables: their nested releases
    // of the global environment are ignored.
    bool ReleaseGuard = false;

private:
    IClock* clock_;
    TFormatSettings formatSettings_;
    std::string appName_;
    TDateTime appStart_;
    std::unique_ptr<IRpFunctionLibrary> functions_;
    std::unique_ptr<IRpEvEnvironment> globalEnvironment_;
};

// ---- the evaluator --------------------------------------------------------------

using TRpDataSetList = std::vector<TDataSet*>;

// Compiles one expression text into a queue and evaluates it. Unprepared
// after construction, prepared after Compile, unprepared after Release.
class TRpEvaluator {
public:
    explicit TRpEvaluator(TRpExprContext& context);
    TRpEvaluator(const TRpEvaluator&) = delete;
    TRpEvaluator& operator=(const TRpEvaluator&) = delete;
    virtual ~TRpEvaluator();

    TRpExprContext& Context() const { return *context_; }

    // The datasets whose fields names may refer to (not owned; nullptr: none).
    void SetDataSets(TRpDataSetList* list);
    // The current list; when there is none, an empty one of the evaluator's own.
    TRpDataSetList* GetDataSets();

    // A local environment searched before the global one (not owned; set
    // before Compile; only compiling reads it).
    IRpEvEnvironment* Environment = nullptr;

    // Releases a compiled expression first; acquires the global environment;
    // an empty text compiles as a string of one space.
    void Compile(std::string_view text);
    // Frees the queue and releases the global environment.
    void Release();
    bool Prepared() const { return prepared_; }
    // Raises ERpError "Evaluator not prepared" when nothing is compiled.
    TRpEvResult Evaluate();
    void ResetAggregates();
    // Evaluates once in an accumulate pass (the value is dropped).
    void Accumulate();
    bool HasAggregates() const;
    // Compile, Evaluate, Release.
    TRpEvResult EvaluateOnce(std::string_view text);
    // The compiled queue; nullptr when unprepared.
    TRpFiFo* Queue() const { return queue_.get(); }

    // Compiling and evaluating recurse once per level: the text inside
    // parentheses, a function argument, the text after NOT or a sign and the
    // right-hand text of an operator are one level deeper than their
    // surroundings. A text deeper than this compiles as the error element
    // "Error in expression : %s" with the text (spaces stripped).
    static constexpr int MaxNesting = 256;

protected:
    // Adds the elements of a call of name (with argument text args, empty
    // when none) or of a name.
    virtual void CompileCall(std::string_view name, std::string_view args, int depth);
    virtual void CompileName(std::string_view name);

private:
    void CompileComparison(std::string_view text, int depth);
    void CompileAdditive(std::string_view text, int depth);
    // One level of left-to-right binary operators (0: + - or, 1: * / and).
    void CompileLevel(std::string_view text, int depth, size_t level);
    void CompileFactor(std::string_view text, int depth);
    void CompileNumber(std::string_view text);
    void CompileNamed(std::string_view text, int depth);
    void AddError(std::string message);
    // True (and the error element added) when depth is beyond MaxNesting.
    bool TooDeep(std::string_view text, int depth);

    TRpExprContext* context_;
    std::unique_ptr<TRpDataSetList> ownDataSets_;
    TRpDataSetList* dataSets_ = nullptr;
    std::unique_ptr<TRpFiFo> queue_;
    bool prepared_ = false;
    bool acquiredGlobal_ = false;
};

// ---- variables --------------------------------------------------------------------

// One named variable of an environment: its expression and an evaluator of
// its own. The environment owns it (shared_ptr; queues hold weak_ptrs).
class TRpEvEmbeddedFunction : public TRpEvElement {
public:
    TRpEvEmbeddedFunction(TRpExprContext& context, std::string expression);

    // The evaluator's value; "Recursive calls not allowed" when the variable
    // is already being evaluated; raises "Evaluator not prepared" when the
    // variable is not compiled.
    TRpEvResult Evaluate(TRpFiFo& queue) override;
    TRpEvResult Evaluate();
    void ResetAggregate() override;

    TRpEvaluator& Evaluator() { return evaluator_; }
    const std::string& Expression() const { return expression_; }
    bool InEvaluate() const { return inEvaluate_; }

private:
    std::string expression_;
    TRpEvaluator evaluator_;
    bool inEvaluate_ = false;
};

}  // namespace qmx
