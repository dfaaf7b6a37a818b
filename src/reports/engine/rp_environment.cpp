/*
 * Keeps named expressions as the lines of a string list, with a holder as each defined line's
 * object that shares ownership of the variable. Acquire and Release count the users: the first one
 * compiles the variables, the last one releases their evaluators, and a variable set in between is
 * compiled at once. Lookups by name upper-case it first and end in Variable, which answers nullptr
 * for a missing one. Streams carry expression texts, not compiled state.
 */
#include "platform/rtl/value_scope.h"
#include "reports/engine/rp_environment.h"

#include <utility>
#include <vector>

#include "platform/components/component_stream.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

namespace {

// A line's object: the variable, shared with the wrappers' weak pointers.
class TVariableHolder final : public TObject {
public:
    explicit TVariableHolder(std::shared_ptr<TRpEvEmbeddedFunction> v) : Variable(std::move(v)) {}
    std::shared_ptr<TRpEvEmbeddedFunction> Variable;
};

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TRpEvEnvironment, TPersistent)
QMX_END_CLASS()
// clang-format on

TRpEvEnvironment::TRpEvEnvironment(TRpExprContext& context) : TStringList(true), context_(&context) {}

// Cleared here because the base destructor could no longer reach this class's Clear.
TRpEvEnvironment::~TRpEvEnvironment() { Clear(); }

bool TRpEvEnvironment::IsGlobal() const {
    return context_->GlobalEnvironment() == static_cast<const IRpEvEnvironment*>(this);
}

void TRpEvEnvironment::Clear() {
    // The lines and holders stay in place while the variables go, so a lookup made meanwhile finds
    // an emptied holder and gets nullptr.
    for (int i = Count() - 1; i >= 0; --i)
        if (auto* holder = dynamic_cast<TVariableHolder*>(GetObject(i))) holder->Variable.reset();
    TStringList::Clear();
}

void TRpEvEnvironment::Assign(const TPersistent& source) {
    if (&source == this) return;
    const auto* other = dynamic_cast<const TRpEvEnvironment*>(&source);
    if (!other) {
        // The lines only: another list's objects are not variables (and
        // are not this list's to free).
        const auto* strings = dynamic_cast<const TStrings*>(&source);
        if (!strings) return TStringList::Assign(source);
        BeginUpdate();
        Clear();
        // These lines have no variable until SetExpression gives them one.
        for (int i = 0; i < strings->Count(); ++i) Add(strings->Get(i));
        EndUpdate();
        return;
    }
    BeginUpdate();
    Clear();
    for (int i = 0; i < other->Count(); ++i) {
        Add(other->Get(i));
        // A new function is made from the expression text instead of sharing the source's, so
        // compiling or releasing it in one environment leaves the other's alone.
        if (std::shared_ptr<TRpEvEmbeddedFunction> v = other->Variable(i))
            SetVariable(i, std::make_shared<TRpEvEmbeddedFunction>(*context_, v->Expression()));
    }
    EndUpdate();
}

std::shared_ptr<TRpEvEmbeddedFunction> TRpEvEnvironment::Variable(int index) const {
    // The check also serves the lookups by name, which pass on IndexOf's -1 for an unknown name.
    if (index < 0 || index >= Count()) return nullptr;
    auto* holder = dynamic_cast<TVariableHolder*>(GetObject(index));
    return holder ? holder->Variable : nullptr;
}

void TRpEvEnvironment::SetVariable(int index, std::shared_ptr<TRpEvEmbeddedFunction> variable) {
    if (auto* holder = dynamic_cast<TVariableHolder*>(GetObject(index))) {
        holder->Variable = std::move(variable);
    } else {
        TObject* old = GetObject(index);
        // The new holder goes into the line before the old object is deleted, so the list does not
        // point at a freed object in between.
        PutObject(index, new TVariableHolder(std::move(variable)));
        delete old;  // the list owns its objects
    }
    // Acquire compiles only on the count's step from 0 to 1, so a variable set after that has to
    // be compiled here.
    if (IsPrepared())
        if (std::shared_ptr<TRpEvEmbeddedFunction> v = Variable(index)) CompileVariable(*v);
}

void TRpEvEnvironment::CompileVariable(TRpEvEmbeddedFunction& variable) {
    TRpEvaluator& ev = variable.Evaluator();
    // The datasets and the environment are handed over first, since Compile itself receives only
    // the expression text.
    ev.SetDataSets(GetDataSets());
    ev.Environment = this;
    ev.Compile(variable.Expression());
}

void TRpEvEnvironment::DefineVariable(std::string_view name, const std::string& expression) {
    const std::string upper = AnsiUpperCase(name);
    // The first definition stands: after "TOTAL", defining "Total" changes nothing. SetExpression
    // is the way to replace an expression.
    if (IndexOf(upper) >= 0) return;
    const int index = Add(upper);
    SetVariable(index, std::make_shared<TRpEvEmbeddedFunction>(*context_, expression));
}

void TRpEvEnvironment::RemoveVariable(std::string_view name) {
    const int index = IndexOf(AnsiUpperCase(name));
    if (index >= 0) Delete(index);
}

void TRpEvEnvironment::SetExpression(int index, const std::string& expression) {
    if (index < 0 || index >= Count()) return;
    SetVariable(index, std::make_shared<TRpEvEmbeddedFunction>(*context_, expression));
}

void TRpEvEnvironment::Acquire() {
    // The count is raised before the loop, so an Acquire that arrives during compilation sees 2
    // and returns instead of starting over.
    if (++prepareCount_ != 1) return;
    for (int i = 0; i < Count(); ++i)
        if (std::shared_ptr<TRpEvEmbeddedFunction> v = Variable(i)) CompileVariable(*v);
}

void TRpEvEnvironment::Release() {
    // While an environment of this context is releasing, a release of the global one is ignored
    // and its count stays as it is.
    if (IsGlobal() && context_->ReleaseGuard) return;
    // A release without a matching Acquire does nothing, which keeps the count from going below
    // zero.
    if (prepareCount_ == 0) return;
    // Raised before the evaluators are released, so that a call from them back into the global
    // environment's Release ends at the first check.
    TValueScope guard(context_->ReleaseGuard, true);
    if (--prepareCount_ != 0) return;
    for (int i = 0; i < Count(); ++i)
        if (std::shared_ptr<TRpEvEmbeddedFunction> v = Variable(i)) v->Evaluator().Release();
}

void TRpEvEnvironment::SetDataSets(TRpDataSetList* list) {
    // The environment's own list is freed once another replaces it, but survives being passed in
    // again. Set the list before Acquire, because CompileVariable hands over the one in force at
    // that moment. After nullptr, GetDataSets makes a new list.
    if (ownDataSets_ && ownDataSets_.get() != list) ownDataSets_.reset();
    dataSets_ = list;
}

TRpDataSetList* TRpEvEnvironment::GetDataSets() {
    if (!dataSets_) {
        ownDataSets_ = std::make_unique<TRpDataSetList>();
        dataSets_ = ownDataSets_.get();
    }
    return dataSets_;
}

std::shared_ptr<TRpEvEmbeddedFunction> TRpEvEnvironment::FindVariable(std::string_view name) {
    return Variable(IndexOf(AnsiUpperCase(name)));
}

std::unique_ptr<TRpEvElement> TRpEvEnvironment::FindElement(std::string_view name) {
    const std::string upper = AnsiUpperCase(name);
    if (std::shared_ptr<TRpEvEmbeddedFunction> v = Variable(IndexOf(upper)))
        return std::make_unique<TRpEvElementWrapper>(v, upper);
    // An unknown name yields an error element, not nullptr, and its text shows the name in the
    // caller's spelling.
    return std::make_unique<TRpEvElementError>("Unknown function : " + std::string(name));
}

TRpEvResult TRpEvEnvironment::GetValue(std::string_view name) {
    std::shared_ptr<TRpEvEmbeddedFunction> v = FindVariable(name);
    if (!v) return TRpEvResult::Error("");
    return v->Evaluate();
}

// Gives access to the first element of a variable's queue so that the setters below can change its
// value in place. The variable's expression is untouched, so compiling it again starts from the
// old text.
TRpEvElement* TRpEvEnvironment::FirstElementOf(std::string_view name) {
    std::shared_ptr<TRpEvEmbeddedFunction> v = FindVariable(name);
    if (!v) return nullptr;
    TRpFiFo* queue = v->Evaluator().Queue();
    return queue && queue->Count() > 0 ? &queue->Item(0) : nullptr;
}

void TRpEvEnvironment::SetIntegerValue(TRpEvElement* element, int32_t value) {
    // The cast fails for nullptr and for other kinds of element, so FirstElementOf's answer can be
    // passed on unchecked.
    if (auto* c = dynamic_cast<TRpEvElementConstant*>(element)) c->Value = TRpEvResult::Integer(value);
}

void TRpEvEnvironment::SetStringValue(TRpEvElement* element, const std::string& text) {
    if (auto* s = dynamic_cast<TRpEvElementString*>(element)) s->Value = text;
}

void TRpEvEnvironment::SetResultValue(TRpEvElement* element, const TRpEvResult& value) {
    if (auto* c = dynamic_cast<TRpEvElementConstant*>(element)) {
        c->Value = value;
    } else if (auto* s = dynamic_cast<TRpEvElementString*>(element)) {
        // A string element takes only string results and ignores the rest, while a constant takes
        // a result of whichever kind.
        if (value.Kind == TRpEvKind::evString) s->Value = value.Text;
    }
}

// The names go as "Strings" (the string list's own), the expressions in the
// same order as "DATA".
void TRpEvEnvironment::DefineProperties(TFiler& filer) {
    TStringList::DefineProperties(filer);
    // The names must be read before this property, because the expressions are matched to existing
    // lines by position.
    filer.DefineProperty(
        "DATA",
        [this](TReader& reader) {
            std::vector<std::string> expressions;
            reader.ReadListBegin();
            while (!reader.EndOfList()) expressions.push_back(reader.ReadString());
            reader.ReadListEnd();
            // Surplus expressions are dropped and surplus names get no variable: with three names
            // and two expressions, the third line stays without one.
            for (int i = 0; i < Count() && i < static_cast<int>(expressions.size()); ++i)
                SetVariable(i, std::make_shared<TRpEvEmbeddedFunction>(*context_, expressions[static_cast<size_t>(i)]));
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            for (int i = 0; i < Count(); ++i) {
                const std::shared_ptr<TRpEvEmbeddedFunction> v = Variable(i);
                // A line without a variable still writes a text, since skipping it would shift the
                // later expressions onto the wrong names.
                writer.WriteString(v ? v->Expression() : std::string());
            }
            writer.WriteListEnd();
        },
        Count() > 0);
}

TRpEvEnvironment& InstallGlobalEnvironment(TRpExprContext& context) {
    auto env = std::make_unique<TRpEvEnvironment>(context);
    env->DefineVariable("AppStartTime", context.AppStartTimeExpression());
    env->DefineVariable("AppStartDate", context.AppStartDateExpression());
    env->DefineVariable("AppName", context.AppNameExpression());
    // Taken before env is moved from. Only the pointer moves, so the reference holds for as long
    // as the context keeps this environment.
    TRpEvEnvironment& result = *env;
    // An old one goes first, so that its variables release the environment
    // they acquired, not the new one.
    context.SetGlobalEnvironment(nullptr);
    context.SetGlobalEnvironment(std::move(env));
    return result;
}

}  // namespace qmx
