/*
 * Turns expression text into a flat queue of elements in prefix order and computes a value by
 * walking that queue. Compiling splits the text at its weakest operator first, going down from
 * comparison through two operator levels to single operands, and queues an operator or function
 * ahead of its operands; text it cannot read becomes an error element instead of stopping the
 * compile. Evaluating rewinds the queue, and operators and functions pull their operands from one
 * shared read position, so an element must consume exactly what was compiled for it. An error
 * among an operator's operands becomes its result. Compile has to come before Evaluate and
 * Accumulate, and it keeps the global environment acquired until Release.
 */
#include "platform/rtl/value_scope.h"
#include "reports/engine/rp_evaluator.h"

#include <cstring>
#include <iterator>

#include "platform/rtl/encoding.h"
#include "reports/engine/rp_evaluator_p.h"
#include "platform/rtl/threads.h"

namespace qmx {

// ---- values -----------------------------------------------------------------

TRpEvResult TRpEvResult::Integer(int32_t v) {
    // These makers set Kind and the one field that goes with it, so a reader must look at Kind
    // before it takes a value field.
    TRpEvResult r;
    r.Kind = TRpEvKind::evInteger;
    r.IntValue = v;
    return r;
}

TRpEvResult TRpEvResult::Float(double v) {
    TRpEvResult r;
    r.Kind = TRpEvKind::evFloat;
    r.FloatValue = v;
    return r;
}

TRpEvResult TRpEvResult::String(std::string text) {
    TRpEvResult r;
    r.Kind = TRpEvKind::evString;
    r.Text = std::move(text);
    return r;
}

TRpEvResult TRpEvResult::Boolean(bool v) {
    TRpEvResult r;
    r.Kind = TRpEvKind::evBoolean;
    r.BoolValue = v;
    return r;
}

// The message shares the Text field with string values; Kind alone tells the two apart.
TRpEvResult TRpEvResult::Error(std::string message) {
    TRpEvResult r;
    r.Kind = TRpEvKind::evError;
    r.Text = std::move(message);
    return r;
}

// The text form used when an operator joins values of different kinds. An error value has no text
// form and raises ERpError, so callers that want errors to pass through as values must sort them
// out first, as ApplyOperator does.
std::string ResultToText(const TRpEvResult& value, const TFormatSettings& fs) {
    switch (value.Kind) {
        case TRpEvKind::evInteger: return std::to_string(value.IntValue);
        case TRpEvKind::evFloat: return FloatToStr(value.FloatValue, fs);
        case TRpEvKind::evString: return value.Text;
        case TRpEvKind::evBoolean: return value.BoolValue ? "True" : "False";
        case TRpEvKind::evError: break;
    }
    throw ERpError("Error in expression : " + value.Text);
}

const char* KindName(TRpEvKind kind) {
    switch (kind) {
        case TRpEvKind::evInteger: return "integer";
        case TRpEvKind::evFloat: return "float";
        case TRpEvKind::evString: return "string";
        case TRpEvKind::evBoolean: return "boolean";
        case TRpEvKind::evError: break;
    }
    return "error";
}

// ---- elements ---------------------------------------------------------------

namespace {

// The next element's value; a queue that ends early (never from the
// compiler) gives an error.
TRpEvResult EvaluateNext(TRpFiFo& queue) {
    TRpEvElement* e = queue.Next();
    return e ? e->Evaluate(queue) : TRpEvResult::Error("");
}

}  // namespace

TRpEvResult TRpEvElement::Evaluate(TRpFiFo&) { return TRpEvResult{}; }

// The arguments are taken off the queue even when Compute ignores them, because the read position
// must end up behind this function's end marker. While the queue is aggregating, the function adds
// the current arguments to its running state before it computes.
TRpEvResult TRpEvElementFunction::Evaluate(TRpFiFo& queue) {
    CollectArguments(queue);
    if (queue.Aggregating) Accumulate();
    TRpEvResult r = Compute();
    ReleaseArguments();
    return r;
}

TRpEvResult TRpEvElementFunction::Compute() { return TRpEvResult::Error(""); }

// An index outside the collected arguments gives a shared error value, so a Compute can ask for an
// argument the expression left out without checking the count first.
const TRpEvResult& TRpEvElementFunction::ArgumentValue(int i) const {
    static const TRpEvResult kMissing = TRpEvResult::Error("");
    if (i < 0 || i >= ArgumentCount()) return kMissing;
    return Arguments[static_cast<size_t>(i)];
}

// Evaluates arguments until the end marker. A nested function consumes its own marker while it is
// evaluated here, so the first marker this loop meets is the one that closes this function. The
// context is noted first so that it is at hand once the queue is no longer passed along.
void TRpEvElementFunction::CollectArguments(TRpFiFo& queue) {
    context_ = &queue.Context();
    Arguments.clear();
    while (TRpEvElement* e = queue.Next()) {
        if (dynamic_cast<TRpEvElementArgumentEnd*>(e)) break;
        Arguments.push_back(e->Evaluate(queue));
    }
}

void TRpEvElementFunction::ReleaseArguments() { Arguments.clear(); }

namespace {

// 32-bit wrapping without signed overflow.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

// The table is indexed by the operator code, so its order must follow the enumeration's; a code
// added there needs its symbol at the same place here.
std::string OpName(TRpEvOpCode op) {
    static const char* const names[] = {"<", "<=", ">", ">=", "=", "<>", "+", "-", "OR", "*", "/", "AND"};
    return names[static_cast<int>(op)];
}

TRpEvResult NotCompatible(TRpEvOpCode op, const char* kind) {
    return TRpEvResult::Error("Operator " + OpName(op) + " is not compatible with " + kind + " expressions");
}

TRpEvResult Cannot(const char* verb, const char* kind) {
    return TRpEvResult::Error(std::string("Cannot ") + verb + " " + kind + " expressions");
}

// The caller must pass a comparison code: whatever is not one of the five named cases is answered
// as "not equal".
template <class T>
TRpEvResult Compare(TRpEvOpCode op, const T& a, const T& b) {
    switch (op) {
        case TRpEvOpCode::opLess: return TRpEvResult::Boolean(a < b);
        case TRpEvOpCode::opLessEqual: return TRpEvResult::Boolean(a <= b);
        case TRpEvOpCode::opGreater: return TRpEvResult::Boolean(a > b);
        case TRpEvOpCode::opGreaterEqual: return TRpEvResult::Boolean(a >= b);
        case TRpEvOpCode::opEqual: return TRpEvResult::Boolean(a == b);
        default: return TRpEvResult::Boolean(a != b);
    }
}

// Relies on the comparison codes standing first in the enumeration, with opNotEqual as the last of
// them.
bool IsComparison(TRpEvOpCode op) { return op <= TRpEvOpCode::opNotEqual; }

bool IsNumber(TRpEvKind kind) { return kind == TRpEvKind::evInteger || kind == TRpEvKind::evFloat; }

double AsDouble(const TRpEvResult& v) {
    return v.Kind == TRpEvKind::evInteger ? static_cast<double>(v.IntValue) : v.FloatValue;
}

// Sums, differences and products wrap at 32 bits: 2147483647 + 1 gives -2147483648. Division gives
// a float even when it comes out even (6 / 3 is 2.0), and OR and AND work on the bits: 6 AND 3 is
// 2.
TRpEvResult ApplyInteger(TRpEvOpCode op, int32_t a, int32_t b) {
    if (IsComparison(op)) return Compare(op, a, b);
    // Signed overflow is undefined in C++, unsigned arithmetic wraps; the work is done on these
    // copies and the result converted back.
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
        case TRpEvOpCode::opAdd: return TRpEvResult::Integer(Wrap(ua + ub));
        case TRpEvOpCode::opSubtract: return TRpEvResult::Integer(Wrap(ua - ub));
        case TRpEvOpCode::opMultiply: return TRpEvResult::Integer(Wrap(ua * ub));
        case TRpEvOpCode::opDivide:
            if (b == 0) return TRpEvResult::Error("Cannot divide by 0");
            return TRpEvResult::Float(static_cast<double>(a) / static_cast<double>(b));
        case TRpEvOpCode::opOr: return TRpEvResult::Integer(a | b);
        default: return TRpEvResult::Integer(a & b);
    }
}

// As for integers, but OR and AND have no meaning on floats and give an error value. The divisor
// is compared with exact zero, so a very small one still divides.
TRpEvResult ApplyFloat(TRpEvOpCode op, double a, double b) {
    if (IsComparison(op)) return Compare(op, a, b);
    switch (op) {
        case TRpEvOpCode::opAdd: return TRpEvResult::Float(a + b);
        case TRpEvOpCode::opSubtract: return TRpEvResult::Float(a - b);
        case TRpEvOpCode::opMultiply: return TRpEvResult::Float(a * b);
        case TRpEvOpCode::opDivide:
            if (b == 0.0) return TRpEvResult::Error("Cannot divide by 0");
            return TRpEvResult::Float(a / b);
        default: return NotCompatible(op, "numeric");
    }
}

TRpEvResult ApplyString(TRpEvOpCode op, const std::string& a, const std::string& b) {
    switch (op) {
        case TRpEvOpCode::opEqual: return TRpEvResult::Boolean(a == b);
        case TRpEvOpCode::opNotEqual: return TRpEvResult::Boolean(a != b);
        case TRpEvOpCode::opAdd: return TRpEvResult::String(a + b);
        case TRpEvOpCode::opSubtract: return Cannot("subtract", "string");
        case TRpEvOpCode::opMultiply: return Cannot("multiply", "string");
        case TRpEvOpCode::opDivide: return Cannot("divide", "string");
        case TRpEvOpCode::opOr:
        case TRpEvOpCode::opAnd: return NotCompatible(op, "string");
        // The four ordering operators remain. The sign of the three-way comparison is set against
        // 0, so "less" holds when the comparison gives a negative number.
        default: return Compare(op, CompareUtf16Units(a, b), 0);
    }
}

// Booleans can be tested for equality and joined with OR and AND; the ordering operators end in
// the default and give an error value.
TRpEvResult ApplyBoolean(TRpEvOpCode op, bool a, bool b) {
    switch (op) {
        case TRpEvOpCode::opEqual: return TRpEvResult::Boolean(a == b);
        case TRpEvOpCode::opNotEqual: return TRpEvResult::Boolean(a != b);
        case TRpEvOpCode::opAdd: return Cannot("add", "boolean");
        case TRpEvOpCode::opSubtract: return Cannot("subtract", "boolean");
        case TRpEvOpCode::opMultiply: return Cannot("multiply", "boolean");
        case TRpEvOpCode::opDivide: return Cannot("divide", "boolean");
        case TRpEvOpCode::opOr: return TRpEvResult::Boolean(a || b);
        case TRpEvOpCode::opAnd: return TRpEvResult::Boolean(a && b);
        default: return NotCompatible(op, "boolean");
    }
}

}  // namespace

// Brings both values to one kind and applies that kind's rule. An error operand is returned
// unchanged, the left one first, so the earliest message survives. An integer beside a float is
// widened; other mixtures are compared or joined as text: 5 + 'a' gives "5a", and True + 1 gives
// "True1".
TRpEvResult ApplyOperator(TRpEvOpCode op, TRpEvResult left, TRpEvResult right, const TFormatSettings& fs) {
    if (left.Kind == TRpEvKind::evError) return left;
    if (right.Kind == TRpEvKind::evError) return right;
    if (left.Kind != right.Kind) {
        if (left.Kind == TRpEvKind::evInteger && right.Kind == TRpEvKind::evFloat) {
            left = TRpEvResult::Float(left.IntValue);
        } else if (left.Kind == TRpEvKind::evFloat && right.Kind == TRpEvKind::evInteger) {
            right = TRpEvResult::Float(right.IntValue);
        } else {
            left = TRpEvResult::String(ResultToText(left, fs));
            right = TRpEvResult::String(ResultToText(right, fs));
        }
    }
    switch (left.Kind) {
        case TRpEvKind::evInteger: return ApplyInteger(op, left.IntValue, right.IntValue);
        case TRpEvKind::evFloat: return ApplyFloat(op, left.FloatValue, right.FloatValue);
        case TRpEvKind::evString: return ApplyString(op, left.Text, right.Text);
        // Errors were returned at the top, so what arrives here is a pair of booleans.
        default: return ApplyBoolean(op, left.BoolValue, right.BoolValue);
    }
}

TRpEvResult TRpEvElementOperator::Evaluate(TRpFiFo& queue) {
    // The left operand stands first in the queue and must be read first. Both are read whatever
    // the left one gives: OR and AND do not stop early, since skipping the right operand would
    // leave the read position in the middle of the expression.
    TRpEvResult left = EvaluateNext(queue);
    TRpEvResult right = EvaluateNext(queue);
    // Two values of one kind, the common case of a report's arithmetic and
    // joined texts, go straight to their rule; a joined text grows in the
    // left value's buffer.
    if (left.Kind == right.Kind) {
        switch (left.Kind) {
            case TRpEvKind::evFloat: return ApplyFloat(OpCode, left.FloatValue, right.FloatValue);
            case TRpEvKind::evInteger: return ApplyInteger(OpCode, left.IntValue, right.IntValue);
            case TRpEvKind::evString:
                // Other string operators leave the switch and take the general way below, as
                // booleans and errors do.
                if (OpCode != TRpEvOpCode::opAdd) break;
                left.Text += right.Text;
                return left;
            default: break;
        }
    } else if (IsNumber(left.Kind) && IsNumber(right.Kind)) {
        // An integer beside a float (a counter times a measured value) is
        // widened as ApplyOperator widens it, without moving both values.
        return ApplyFloat(OpCode, AsDouble(left), AsDouble(right));
    }
    return ApplyOperator(OpCode, std::move(left), std::move(right), queue.Context().FormatSettings());
}

// Needs a boolean; any other operand, an error value included, gives this one message.
TRpEvResult TRpEvElementNot::Evaluate(TRpFiFo& queue) {
    TRpEvResult v = EvaluateNext(queue);
    if (v.Kind != TRpEvKind::evBoolean) return TRpEvResult::Error("Invalid use of NOT");
    v.BoolValue = !v.BoolValue;
    return v;
}

TRpEvResult TRpEvElementWrapper::Evaluate(TRpFiFo& queue) {
    // The locked pointer keeps the variable alive until its evaluation returns. The variable runs
    // its own queue, so the read position of the queue passed in does not move.
    if (const std::shared_ptr<TRpEvEmbeddedFunction> target = Target.lock()) return target->Evaluate(queue);
    return TRpEvResult::Error("Unknown function : " + Name);
}

// ---- the expression context ---------------------------------------------------

TRpExprContext::TRpExprContext(IClock& clock, TFormatSettings formatSettings, std::string appName,
                               std::optional<TDateTime> start)
    : clock_(&clock),
      formatSettings_(std::move(formatSettings)),
      appName_(std::move(appName)),
      appStart_(start ? *start : clock.Now()) {}

TRpExprContext::~TRpExprContext() {
    // The global variables' evaluators release the global environment when
    // they go; by then the slot is empty.
    std::unique_ptr<IRpEvEnvironment> global = std::move(globalEnvironment_);
    // The variables go before the function library, because their compiled queues may hold
    // functions that came from it.
    global.reset();
    functions_.reset();
}

// The quotes make the text a string literal for the compiler; without them the digits and
// separators would be read as numbers and operators. The time is the one captured at construction,
// so later calls do not drift.
std::string TRpExprContext::AppStartTimeExpression() const {
    return "'" + FormatDateTime(formatSettings_.LongTimeFormat, appStart_, formatSettings_) + "'";
}

std::string TRpExprContext::AppStartDateExpression() const {
    return "'" + FormatDateTime(formatSettings_.ShortDateFormat, appStart_, formatSettings_) + "'";
}

std::string TRpExprContext::AppNameExpression() const { return "'" + appName_ + "'"; }

// ---- the evaluator --------------------------------------------------------------

TRpEvaluator::TRpEvaluator(TRpExprContext& context) : context_(&context) {}

TRpEvaluator::~TRpEvaluator() {
    if (prepared_) Release();
}

// A list passed in stays the caller's and must live as long as this evaluator uses it. The
// evaluator's own list is dropped unless it is the very list being set, which would otherwise
// leave a dangling pointer.
void TRpEvaluator::SetDataSets(TRpDataSetList* list) {
    if (ownDataSets_ && ownDataSets_.get() != list) ownDataSets_.reset();
    dataSets_ = list;
}

TRpDataSetList* TRpEvaluator::GetDataSets() {
    if (!dataSets_) {
        ownDataSets_ = std::make_unique<TRpDataSetList>();
        dataSets_ = ownDataSets_.get();
    }
    return dataSets_;
}

// A second Compile first gives up what the earlier one held, so acquisitions of the global
// environment stay paired with releases. Faults in the text do not fail here; they show up as
// error values in Evaluate. An empty text is compiled as the literal ' ' and gives one space.
void TRpEvaluator::Compile(std::string_view text) {
    if (prepared_) Release();
    if (IRpEvEnvironment* global = context_->GlobalEnvironment()) {
        // Acquired before anything is compiled or evaluated, because a global variable that is not
        // compiled raises "Evaluator not prepared" when a wrapper reaches it.
        global->Acquire();
        acquiredGlobal_ = true;
    }
    queue_ = std::make_unique<TRpFiFo>(*context_);
    CompileComparison(text.empty() ? std::string_view("' '") : text, 0);
    prepared_ = true;
}

void TRpEvaluator::Release() {
    queue_.reset();
    // The flag records that this evaluator took a count, so an environment installed after Compile
    // is not released by mistake. It is cleared before the call, so a nested Release cannot give
    // the count back twice. The context is asked again because its slot may have been emptied
    // meanwhile.
    if (acquiredGlobal_) {
        acquiredGlobal_ = false;
        if (IRpEvEnvironment* global = context_->GlobalEnvironment()) global->Release();
    }
    prepared_ = false;
}

TRpEvResult TRpEvaluator::Evaluate() {
    if (!prepared_) throw ERpError("Evaluator not prepared");
    // The read position stands wherever the last evaluation left it; rewinding lets one compiled
    // queue be evaluated any number of times.
    queue_->Rewind();
    return EvaluateNext(*queue_);
}

// The queue is flat, so this plain loop also reaches aggregates nested inside arguments or
// operands.
void TRpEvaluator::ResetAggregates() {
    if (!queue_) return;
    for (size_t i = 0; i < queue_->Count(); ++i) queue_->Item(i).ResetAggregate();
}

// Runs one evaluation for its side effect: with the flag set, functions add their current
// arguments to their state, and the result is thrown away. The flag holds for this call alone, so
// a later Evaluate reads a total without adding to it.
void TRpEvaluator::Accumulate() {
    if (!prepared_) throw ERpError("Evaluator not prepared");
    TValueScope aggregating(queue_->Aggregating, true);
    Evaluate();
}

bool TRpEvaluator::HasAggregates() const {
    if (!queue_) return false;
    for (size_t i = 0; i < queue_->Count(); ++i)
        if (queue_->Item(i).IsAggregate) return true;
    return false;
}

// Anything compiled earlier is lost, and the evaluator is left unprepared afterwards.
TRpEvResult TRpEvaluator::EvaluateOnce(std::string_view text) {
    Compile(text);
    TRpEvResult r = Evaluate();
    Release();
    return r;
}

// ---- compiling ----------------------------------------------------------------

namespace {

// The states of the operator scan: quotes (not inside brackets), brackets
// (not inside quotes) and parenthesis depth (outside both).
struct TScanState {
    bool quote = false;
    bool bracket = false;
    int depth = 0;

    // Has to see the characters one by one from the start of the text. The state already includes
    // the character just passed: an opening parenthesis counts as inside, its closing one as
    // outside again.
    void Step(char c) {
        switch (c) {
            case '\'':
                if (!bracket) quote = !quote;
                break;
            case '[':
                if (!quote && !bracket) bracket = true;
                break;
            case ']':
                if (!quote) bracket = false;
                break;
            case '(':
                if (!quote && !bracket) ++depth;
                break;
            case ')':
                if (!quote && !bracket) --depth;
                break;
            default: break;
        }
    }
    // A surplus closing parenthesis takes the depth below 0, which is not top level either, so no
    // operator after it splits the text.
    bool TopLevel() const { return !quote && !bracket && depth == 0; }
};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A space, the word (lower case) in any letter case and a space, at i.
bool WordAt(std::string_view text, size_t i, std::string_view word) {
    // The length test keeps the final read inside the text. In "a or b" the match is at 1: the
    // blank there, the word at 2 and 3, the closing blank at 4.
    if (text[i] != ' ' || i + word.size() + 1 >= text.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (Lower(text[i + 1 + k]) != word[k]) return false;
    return text[i + word.size() + 1] == ' ';
}

// The right-hand text of "-" (or "/") with every top-level a and b
// exchanged, so that a chain of one level evaluates left to right.
// Bracketed text (a field name) is left alone.
std::string Exchange(std::string_view text, char a, char b) {
    // For 10-4-3 the right-hand text "4-3" becomes "4+3", and 10-(4+3) gives 3, as reading from
    // the left does. In "4-(3-1)" the inner minus stays, because the parentheses are compiled
    // later as a unit of their own.
    std::string out(text);
    TScanState st;
    for (char& c : out) {
        st.Step(c);
        if (!st.TopLevel()) continue;
        if (c == a) c = b;
        else if (c == b) c = a;
    }
    return out;
}

std::string_view StripSpaces(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (b == e && !text.empty()) return text.substr(0, 1);  // a text of spaces keeps one
    return text.substr(b, e - b);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// The error element takes the place of the operand that could not be read, so the operators
// already queued still find the number of operands they expect.
void TRpEvaluator::AddError(std::string message) {
    queue_->Add(std::make_unique<TRpEvElementError>(std::move(message)));
}

// Bounds the recursion of the compiler and, with it, that of the evaluation. Long chains count as
// well as parentheses, since the text to the right of an operator is compiled one level deeper. On
// true the error is already queued and the caller must simply return.
bool TRpEvaluator::TooDeep(std::string_view text, int depth) {
    if (depth <= MaxNesting) return false;
    AddError("Error in expression : " + std::string(StripSpaces(text)));
    return true;
}

// Splits at the first comparison outside quotes, brackets and parentheses. Both sides go on to the
// additive level, so a second comparison has to stand in parentheses, as in (a=b)=c.
void TRpEvaluator::CompileComparison(std::string_view text, int depth) {
    if (TooDeep(text, depth)) return;
    TScanState st;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        st.Step(text[i]);
        // A symbol in first place has no left operand and cannot be a binary operator; the loop
        // bound rules out the last place in the same way.
        if (i < 1 || !st.TopLevel()) continue;
        TRpEvOpCode op;
        size_t len = 1;
        const char c = text[i], n = text[i + 1];
        if (c == '<') {
            // The two-character operators are tried before the single one. In "a<=b" the length 2
            // makes the right side "b"; with 1 it would be "=b".
            if (n == '>') op = TRpEvOpCode::opNotEqual, len = 2;
            else if (n == '=') op = TRpEvOpCode::opLessEqual, len = 2;
            else op = TRpEvOpCode::opLess;
        } else if (c == '=') {
            op = TRpEvOpCode::opEqual;
        } else if (c == '>') {
            if (n == '=') op = TRpEvOpCode::opGreaterEqual, len = 2;
            else op = TRpEvOpCode::opGreater;
        } else {
            continue;
        }
        // The operator is queued before its operands, the order in which Evaluate reads them:
        // 1+2*3 becomes + 1 * 2 3.
        queue_->Add(std::make_unique<TRpEvElementOperator>(op));
        CompileAdditive(text.substr(0, i), depth);
        CompileAdditive(text.substr(i + len), depth + 1);
        return;
    }
    CompileAdditive(text, depth);
}

namespace {

// The two levels of left-to-right binary operators below comparison: the
// first and second symbol, and the word operator of the same precedence.
struct TOperatorLevel {
    char first, second;
    TRpEvOpCode firstOp, secondOp;
    std::string_view word;
    TRpEvOpCode wordOp;
};
// Ordered from the weaker level to the stronger: OR binds like + and -, AND like * and /.
// Comparison binds weaker than both, so two conditions need parentheses: (a=1) or (b=2).
constexpr TOperatorLevel kOperatorLevels[] = {
    {'+', '-', TRpEvOpCode::opAdd, TRpEvOpCode::opSubtract, "or", TRpEvOpCode::opOr},
    {'*', '/', TRpEvOpCode::opMultiply, TRpEvOpCode::opDivide, "and", TRpEvOpCode::opAnd},
};

}  // namespace

void TRpEvaluator::CompileAdditive(std::string_view text, int depth) { CompileLevel(text, depth, 0); }

// Splits at the level's first operator: the text before it holds no more of them and goes one
// level down, the text after it may and stays on this level. For 1+2*3, level 0 splits at the
// plus, and the right side "2*3" finds no operator until level 1.
void TRpEvaluator::CompileLevel(std::string_view text, int depth, size_t level) {
    if (TooDeep(text, depth)) return;
    const TOperatorLevel& ops = kOperatorLevels[level];
    const auto operand = [&](std::string_view t) {
        if (level + 1 < std::size(kOperatorLevels)) CompileLevel(t, depth, level + 1);
        else CompileFactor(t, depth);
    };
    TScanState st;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        st.Step(text[i]);
        if (i < 1 || !st.TopLevel()) continue;
        const char c = text[i];
        if (c == ops.first || c == ops.second) {
            queue_->Add(std::make_unique<TRpEvElementOperator>(c == ops.first ? ops.firstOp : ops.secondOp));
            operand(text.substr(0, i));
            // After the first symbol the grouping to the right does no harm, as a+(b-c) equals
            // (a+b)-c; after the second one the signs to the right must be exchanged first.
            if (c == ops.first) CompileLevel(text.substr(i + 1), depth + 1, level);
            else CompileLevel(Exchange(text.substr(i + 1), ops.first, ops.second), depth + 1, level);
            return;
        }
        if (WordAt(text, i, ops.word)) {
            queue_->Add(std::make_unique<TRpEvElementOperator>(ops.wordOp));
            // Both sides keep a blank next to the word, "a " and " b" for "a or b"; CompileFactor
            // strips them.
            operand(text.substr(0, i + 1));
            CompileLevel(text.substr(i + ops.word.size() + 1), depth + 1, level);
            return;
        }
    }
    operand(text);
}

// Compiles a single operand, chosen by its first character. The levels above found no operator to
// split at, so what arrives is a literal, a name, a call, a parenthesised text or a signed
// operand.
void TRpEvaluator::CompileFactor(std::string_view raw, int depth) {
    if (TooDeep(raw, depth)) return;
    const std::string_view text = StripSpaces(raw);
    // An empty operand ("()", "IF(a,,b)", "not"): nothing to read.
    if (text.empty()) {
        AddError("Error in expression : ");
        return;
    }
    const char first = text.front(), last = text.back();
    if (text.size() >= 3 && Lower(text[0]) == 'n' && Lower(text[1]) == 'o' && Lower(text[2]) == 't') {
        queue_->Add(std::make_unique<TRpEvElementNot>());
        CompileAdditive(text.substr(3), depth + 1);
    } else if (first == '\'') {
        if (last == '\'')
            queue_->Add(std::make_unique<TRpEvElementString>(
                std::string(text.size() > 1 ? text.substr(1, text.size() - 2) : std::string_view())));
        else AddError("Missing '");
    } else if (first == '(') {
        // Parentheses start again at the comparison level, so a complete expression may stand
        // inside them.
        if (last == ')' && text.size() > 1) CompileComparison(text.substr(1, text.size() - 2), depth + 1);
        else AddError("Missing )");
    } else if (first == '+') {
        CompileFactor(text.substr(1), depth + 1);
    } else if (first == '-') {
        // A negative operand is compiled as a subtraction from 0, so -5 gives the integer 0 - 5.
        // The joined text is a temporary that lives until the call returns, which is enough
        // because the elements keep strings of their own.
        CompileAdditive("0-" + std::string(text.substr(1)), depth + 1);
    } else if (IsDigit(first)) {
        CompileNumber(text);
    } else if (IsLetter(first)) {
        CompileNamed(text, depth);
    } else if (first == '[') {
        // A bracketed name is looked up as written: it is not upper-cased, and the function
        // library is not asked, so a field stays reachable under a function's name.
        if (last == ']' && text.size() > 1) CompileName(text.substr(1, text.size() - 2));
        else AddError("Missing ]");
    } else {
        AddError("Error in expression : " + std::string(text));
    }
}

// Expects a text that starts with a digit. Digits alone give an integer if they fit in 32 bits,
// otherwise a float: 2147483647 stays an integer, 2147483648 becomes a float.
void TRpEvaluator::CompileNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsDigit(text[i])) ++i;
    const bool isFloat = i < text.size();
    while (i < text.size() && (IsDigit(text[i]) || std::strchr("+-.Ee", text[i]) != nullptr)) ++i;
    const std::string illegal = "Illegal character in numeric contant \"" + std::string(text) + "\"";
    if (i < text.size()) return AddError(illegal);
    if (!isFloat) {
        // Leading digits only: a 32-bit integer when it fits.
        int64_t v = 0;
        size_t k = 0;
        while (k < text.size() && v <= INT32_MAX) v = v * 10 + (text[k++] - '0');
        // The digit loop stops as soon as the value passes the 32-bit limit, so the 64-bit sum
        // cannot overflow. Both tests are needed: the last digit may be the one that passes the
        // limit.
        if (k == text.size() && v <= INT32_MAX) {
            queue_->Add(std::make_unique<TRpEvElementConstant>(TRpEvResult::Integer(static_cast<int32_t>(v))));
            return;
        }
    }
    const TFormatSettings& fs = context_->FormatSettings();
    // Expressions are written with a point whatever the format settings say, while the conversion
    // expects their separator; with a decimal comma, 1.5 is handed over as "1,5".
    std::string t(text);
    if (fs.DecimalSeparator != '.')
        for (char& c : t)
            if (c == '.') c = fs.DecimalSeparator;
    double v = 0;
    if (!TryStrToFloat(t, v, fs)) return AddError(illegal);
    queue_->Add(std::make_unique<TRpEvElementConstant>(TRpEvResult::Float(v)));
}

void TRpEvaluator::CompileNamed(std::string_view text, int depth) {
    std::string_view name = text, args;
    const size_t paren = text.find('(');
    if (paren != std::string_view::npos) {
        if (text.back() == ')') {
            name = text.substr(0, paren);
            args = text.substr(paren + 1, text.size() - paren - 2);
        } else {
            // An opening parenthesis without a closing one at the end of the text, as in "F(1)x":
            // name and arguments both stay empty, and the lookup goes on with the empty name.
            name = {};
        }
    }
    CompileCall(name, args, depth);
}

// The function library is asked first, so a function hides a field or variable of the same name. A
// name without parentheses is compiled like a call with empty ones.
void TRpEvaluator::CompileCall(std::string_view name, std::string_view args, int depth) {
    const std::string upper = AnsiUpperCase(name);
    std::unique_ptr<TRpEvElementFunction> fn;
    if (IRpFunctionLibrary* lib = context_->Functions()) fn = lib->FindFunction(upper);
    if (fn) {
        queue_->Add(std::move(fn));
        if (!args.empty()) {
            // Split at top-level separators: quotes and parentheses count,
            // brackets do not; the last character is never a separator.
            const char sep = context_->ArgumentSeparator;
            bool quote = false;
            int level = 0;
            size_t start = 0;
            for (size_t i = 0; i + 1 < args.size(); ++i) {
                const char c = args[i];
                if (c == '\'') quote = !quote;
                else if (!quote && c == '(') ++level;
                else if (!quote && c == ')') --level;
                else if (!quote && level == 0 && c == sep) {
                    // An empty argument still puts out an element, an error one, so the later
                    // arguments keep their positions: "a,,b" gives three.
                    CompileComparison(args.substr(start, i - start), depth + 1);
                    start = i + 1;
                }
            }
            if (start < args.size()) CompileComparison(args.substr(start), depth + 1);
        }
        // Needed without arguments too: otherwise CollectArguments would take the elements that
        // follow the call for its arguments.
        queue_->Add(std::make_unique<TRpEvElementArgumentEnd>());
        return;
    }
    // Fields and variables take no arguments, so a name the library does not know ends here if it
    // has some; with empty parentheses it is still tried as a plain name.
    if (!args.empty()) return AddError("Unknown function : " + upper);
    CompileName(upper);
}

// The nearest meaning wins: a data field first, then a variable of the local environment, then a
// global one. The choice is made at compile time, so a variable defined later is not seen until
// the next Compile.
void TRpEvaluator::CompileName(std::string_view name) {
    if (dataSets_ && !dataSets_->empty()) {
        if (std::unique_ptr<TRpEvElementDataField> field = FindDataField(*dataSets_, name)) {
            queue_->Add(std::move(field));
            return;
        }
    }
    for (IRpEvEnvironment* env : {Environment, context_->GlobalEnvironment()}) {
        if (!env) continue;
        if (std::shared_ptr<TRpEvEmbeddedFunction> v = env->FindVariable(name)) {
            // The name goes along so that the wrapper can still report it once the variable is
            // gone.
            queue_->Add(std::make_unique<TRpEvElementWrapper>(v, std::string(name)));
            return;
        }
    }
    AddError("Unknown function : " + std::string(name));
}

// ---- variables --------------------------------------------------------------------

TRpEvEmbeddedFunction::TRpEvEmbeddedFunction(TRpExprContext& context, std::string expression)
    : expression_(std::move(expression)), evaluator_(context) {}

// The caller's queue is not touched: a variable is compiled into the queue of its own evaluator.
TRpEvResult TRpEvEmbeddedFunction::Evaluate(TRpFiFo&) { return Evaluate(); }

TRpEvResult TRpEvEmbeddedFunction::Evaluate() {
    // A variable defined through itself, directly or by way of another one, comes back here while
    // its first evaluation is still running. The error value ends the loop and passes out through
    // the operators around it.
    if (inEvaluate_) return TRpEvResult::Error("Recursive calls not allowed");
    TValueScope evaluating(inEvaluate_, true);
    return evaluator_.Evaluate();
}

void TRpEvEmbeddedFunction::ResetAggregate() { evaluator_.ResetAggregates(); }

}  // namespace qmx
