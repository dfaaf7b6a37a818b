// Test helpers of the expression tests: a context of their own on a fake
// clock with '.' as decimal separator, and stand-ins for the function library
// (TRUE, FALSE, IF, COUNT, SUM) and an environment, just enough to drive the
// evaluator's own behaviour.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/rtl/threads.h"
#include "reports/engine/rp_evaluator.h"

namespace qmx::exprtest {

// Small function elements and a variable table that plug into the evaluator through its library
// and environment interfaces. The fixture installs the library in its context; an evaluator then
// gets a new element for each name it looks up and reads its value through Compute. An environment
// is separate: variables are defined in it, and Acquire and Release must be paired, since its
// count decides when their evaluators are compiled and released.
class TTestTrue : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override {
        return ArgumentCount() == 0 ? TRpEvResult::Boolean(true) : TRpEvResult::Error("Too many arguments");
    }
};
class TTestFalse : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override {
        return ArgumentCount() == 0 ? TRpEvResult::Boolean(false) : TRpEvResult::Error("Too many arguments");
    }
};
class TTestIf : public TRpEvElementFunction {
public:
    // Only the chosen branch is asked for its value, so an error in the other one does not
    // surface: a true condition reads argument 1, a false one argument 2.
    TRpEvResult Compute() override {
        const TRpEvResult c = ArgumentValue(0);
        if (ArgumentCount() != 3 || c.Kind != TRpEvKind::evBoolean) return TRpEvResult::Error("Wrong arguments for IF");
        return ArgumentValue(c.BoolValue ? 1 : 2);
    }
};
// Counts accumulate passes.
class TTestCount : public TRpEvElementFunction {
public:
    // Compute only reads the count, so evaluating twice gives the same number; three Accumulate
    // calls give 3 until ResetAggregate.
    TTestCount() { IsAggregate = true; }
    void Accumulate() override { ++count_; }
    TRpEvResult Compute() override { return TRpEvResult::Integer(count_); }
    void ResetAggregate() override { count_ = 0; }

private:
    int count_ = 0;
};
// Records its argument count: how many arguments the compiler handed over.
class TTestArgs : public TRpEvElementFunction {
public:
    // Two integer arguments 1 and 2 give "2|1|2", and none gives "0". An argument in error is
    // written as "|E:" and its message, so the result stays a string.
    TRpEvResult Compute() override {
        std::string s = std::to_string(ArgumentCount());
        for (int i = 0; i < ArgumentCount(); ++i) {
            const TRpEvResult v = ArgumentValue(i);
            s += v.Kind == TRpEvKind::evError ? "|E:" + v.Text : "|" + ResultToText(v, Context().FormatSettings());
        }
        return TRpEvResult::String(s);
    }
};

class TTestLibrary : public IRpFunctionLibrary {
public:
    std::unique_ptr<TRpEvElementFunction> FindFunction(std::string_view name) const override {
        static const std::map<std::string, TRpEvElementClass, std::less<>> classes = {
            {"TRUE", RpElementClass<TTestTrue>},
            {"FALSE", RpElementClass<TTestFalse>},
            {"IF", RpElementClass<TTestIf>},
            {"COUNT", RpElementClass<TTestCount>},
            {"ARGS", RpElementClass<TTestArgs>}};
        // The keys are upper case and compared exactly. An unknown name gives null.
        const auto it = classes.find(name);
        return it == classes.end() ? nullptr : it->second();
    }
};

// Variables by upper-case name, compiled on the first Acquire.
class TTestEnvironment : public IRpEvEnvironment {
public:
    explicit TTestEnvironment(TRpExprContext& context) : context_(context) {}
    // The name must already be upper case, because FindVariable raises the name it is given before
    // looking it up.
    void Define(const std::string& name, const std::string& expression) {
        vars_[name] = std::make_shared<TRpEvEmbeddedFunction>(context_, expression);
        // Acquire compiles only when the count goes from 0 to 1, so a variable defined later must
        // be compiled here.
        if (count_ > 0) Compile(*vars_[name]);
    }
    void Remove(const std::string& name) { vars_.erase(name); }
    void Acquire() override {
        // The count rises before compiling, so a nested Acquire sees 2 and does not start over.
        if (++count_ == 1)
            for (auto& [n, v] : vars_) Compile(*v);
    }
    void Release() override {
        if (--count_ == 0)
            for (auto& [n, v] : vars_) v->Evaluator().Release();
    }
    std::shared_ptr<TRpEvEmbeddedFunction> FindVariable(std::string_view name) override {
        std::string upper(name);
        // toupper is undefined for negative values, which bytes of UTF-8 text can be where char is
        // signed.
        for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        const auto it = vars_.find(upper);
        return it == vars_.end() ? nullptr : it->second;
    }
    int Count() const { return count_; }

private:
    void Compile(TRpEvEmbeddedFunction& v) {
        // Set before compiling, so that names inside the expression can resolve to this
        // environment's variables.
        v.Evaluator().Environment = this;
        v.Evaluator().Compile(v.Expression());
    }
    TRpExprContext& context_;
    std::map<std::string, std::shared_ptr<TRpEvEmbeddedFunction>> vars_;
    int count_ = 0;
};

struct TExprFixture {
    // Declared before the context, which is constructed with it.
    TFakeClock clock{1000, 45000.5};
    TRpExprContext context{clock, TFormatSettings::Invariant(), "QMX"};
    TExprFixture() { context.SetFunctions(std::make_unique<TTestLibrary>()); }

    // "kind:text" of the value of text.
    std::string Eval(const std::string& text) {
        // A new evaluator for each call, so no aggregate state carries over between expressions.
        TRpEvaluator ev(context);
        return Show(ev.EvaluateOnce(text));
    }
    std::string Show(const TRpEvResult& r) const {
        if (r.Kind == TRpEvKind::evError) return "error:" + r.Text;
        return std::string(KindName(r.Kind)) + ":" + ResultToText(r, context.FormatSettings());
    }
};

}  // namespace qmx::exprtest
