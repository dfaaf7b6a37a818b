// Expression environments: lists of named variables, each defined by an
// expression that is compiled when the environment is acquired. The
// expression context holds one global environment (AppStartTime,
// AppStartDate, AppName); every report owns a local one (its page number,
// column number and title, and variables of its own).
//
// The list is a string list: each line is a variable's name in upper case,
// its object holds the variable (TRpEvEmbeddedFunction). The environment
// owns its variables through shared_ptr; a compiled queue reaches a variable
// only through a wrapper's weak_ptr, so a queue may outlive the variable
// (RemoveVariable) or the whole environment: the wrapper then gives the
// error value "Unknown function : %s" instead of reaching freed memory.
//
// Stored form: the names as the string list's "Strings", the expressions in
// the same order as the list property "DATA". A name without an expression
// in a damaged stream stays a line without a variable (unknown to
// expressions); surplus expressions are dropped.
//
// Window thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/components/strings.h"
#include "reports/engine/rp_evaluator.h"

namespace qmx {

class TRpEvEnvironment : public TStringList, public IRpEvEnvironment {
    QMX_DECLARE_CLASS(TRpEvEnvironment)
public:
    explicit TRpEvEnvironment(TRpExprContext& context);
    ~TRpEvEnvironment() override;
    TRpEvEnvironment(const TRpEvEnvironment&) = delete;
    TRpEvEnvironment& operator=(const TRpEvEnvironment&) = delete;

    TRpExprContext& Context() const { return *context_; }

    // Frees the variables from the last to the first, then empties the list.
    void Clear() override;
    // From another environment: its names and expressions (new variables,
    // compiled when this one is prepared). From other string lists: the
    // names only, without variables.
    void Assign(const TPersistent& source) override;

    // Upper-cases the name; a new name gets a variable (compiled at once
    // when the environment is prepared), an existing one keeps its
    // expression.
    void DefineVariable(std::string_view name, const std::string& expression);
    void RemoveVariable(std::string_view name);
    // The variable of the line becomes a new one with that expression
    // (compiled at once when the environment is prepared).
    void SetExpression(int index, const std::string& expression);
    // The variable of the line, or nullptr.
    std::shared_ptr<TRpEvEmbeddedFunction> Variable(int index) const;

    // Counted: the first Acquire compiles every variable in list order with
    // the environment's datasets and itself as local environment; the
    // Release that brings the count back to 0 releases them. A Release
    // without an Acquire does nothing. A release of the global environment
    // while any environment releases its variables is ignored (the
    // context's release guard).
    void Acquire() override;
    void Release() override;
    bool IsPrepared() const { return prepareCount_ > 0; }
    int PrepareCount() const { return prepareCount_; }

    // As TRpEvaluator's: replacing drops the environment's own list; getting
    // makes an empty own list when there is none.
    void SetDataSets(TRpDataSetList* list);
    TRpDataSetList* GetDataSets();

    std::shared_ptr<TRpEvEmbeddedFunction> FindVariable(std::string_view name) override;
    // A wrapper of the named variable, or the error element "Unknown
    // function : %s" with the name as passed. The caller owns it.
    std::unique_ptr<TRpEvElement> FindElement(std::string_view name);
    // The named variable's value (raises "Evaluator not prepared" when the
    // environment is not acquired); an unknown name gives kind evError with
    // an empty text.
    TRpEvResult GetValue(std::string_view name);
    // The first element of the named variable's compiled queue (owned by
    // it), or nullptr when the name is unknown or the variable not compiled.
    // For a variable that is one literal, the setters below change it in
    // place, and every expression referring to the variable sees the new
    // value at its next evaluation.
    TRpEvElement* FirstElementOf(std::string_view name);
    // Other element classes are left alone.
    static void SetIntegerValue(TRpEvElement* element, int32_t value);
    static void SetStringValue(TRpEvElement* element, const std::string& text);
    static void SetResultValue(TRpEvElement* element, const TRpEvResult& value);

    void DefineProperties(TFiler& filer) override;

private:
    bool IsGlobal() const;
    void CompileVariable(TRpEvEmbeddedFunction& variable);
    void SetVariable(int index, std::shared_ptr<TRpEvEmbeddedFunction> variable);

    TRpExprContext* context_;
    int prepareCount_ = 0;
    std::unique_ptr<TRpDataSetList> ownDataSets_;
    TRpDataSetList* dataSets_ = nullptr;
};

// Puts the global environment into the context (replacing one it has),
// with the variables APPSTARTTIME, APPSTARTDATE and APPNAME as the quoted
// texts the context captured when it was made. Call it once the function
// library is in.
TRpEvEnvironment& InstallGlobalEnvironment(TRpExprContext& context);

}  // namespace qmx
