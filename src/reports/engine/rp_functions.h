// The expression language's built-in functions (IF, STR, UPPER, ..., the
// aggregates SUM, AVERAGE, MAX, MIN and COUNT) and the function library that
// maps each name to its class together with the texts the expression builder
// shows.
//
// One library belongs to each expression context (TRpExprContext), which
// owns it; RegisterExpressionFunctions fills it in the order the builder
// lists the functions. Function elements are made by the library when an
// expression is compiled and owned by the queue they are added to. Window
// thread only.
//
// Aggregates keep their running state in their elements: it changes only in
// accumulate passes and ResetAggregate clears it. A later value of another
// kind than the first one mixes as the operators mix numbers: an integer and
// a float make the total a float, and MAX and MIN compare an integer with a
// float by value; any other value of another kind is skipped.
#pragma once

#include <bitset>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/encoding.h"
#include "reports/engine/rp_evaluator.h"

namespace qmx {

// ---- the library ----------------------------------------------------------------

// One registered function.
struct TRpLibraryEntry {
    // The syntax, "|", then the description ("IF(<Exp>, <X>, <Y>)|Returns ...").
    std::string Description;
    // A category digit (1 "Date & time", 2 "Math & trig", 3 "Statistical",
    // 4 "Database", 5 "Logical", 6 "Information", 7 "Other") and one letter
    // per argument: N numeric, S text, B logical, V any.
    std::string ArgumentCode;
    TRpEvElementClass ElementClass = nullptr;
    // Upper case.
    std::string Name;
    // The supplier text; nothing shows it.
    std::string Vendor;
};

// Named entries in registration order (duplicates possible; lookup ignores
// letter case and takes the first).
class TRpLibrary {
public:
    virtual ~TRpLibrary() = default;
    void Add(TRpEvElementClass elementClass, std::string name, std::string description, std::string vendor,
             std::string argumentCode);
    int Count() const { return static_cast<int>(entries_.size()); }
    virtual const TRpLibraryEntry& EntryAt(int index) const;
    // The first entry of that name, or nullptr.
    const TRpLibraryEntry* Find(std::string_view name) const;

private:
    std::vector<TRpLibraryEntry> entries_;
};

// The expression functions, as the compiler and the builder use them.
class TRpFunctionLibrary : public TRpLibrary, public IRpFunctionLibrary {
public:
    // codePage: the configured ANSI code page, whose lead bytes PRETTY honours.
    explicit TRpFunctionLibrary(std::string_view codePage = kDefaultAnsiCodePage);

    // A fresh element of the named function, or the error element
    // "Unknown function : %s" with the name.
    std::unique_ptr<TRpEvElement> CreateFunction(std::string_view name) const;
    std::unique_ptr<TRpEvElementFunction> FindFunction(std::string_view name) const override;

    const std::bitset<256>& LeadBytes() const { return leadBytes_; }

private:
    std::bitset<256> leadBytes_;
};

// The supplier text of every built-in entry.
inline constexpr std::string_view kRpBuiltinVendor = "QMX";

// Registers the built-in functions, in the builder's order.
void RegisterExpressionFunctions(TRpFunctionLibrary& library);
// A library with the built-in functions for context, put into it.
void InstallExpressionFunctions(TRpExprContext& context, std::string_view codePage = kDefaultAnsiCodePage);

// ---- the functions ----------------------------------------------------------------

// IF(<Exp>, <X>, <Y>): X or Y copied whole. All three are evaluated first, so
// aggregates in the branch not chosen take their step too.
class TRpEvIfFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

class TRpEvStrFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

class TRpEvUpperFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

class TRpEvLowerFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

// First character upper case, the rest lower case; a first character that
// is a lead byte of the library's code page takes the second one along.
class TRpEvPrettyFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

class TRpEvTimeFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

class TRpEvDateFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

// COPY(<X>, <St>, <Len>), counting UTF-16 code units; never cuts a
// surrogate pair at its start or end.
class TRpEvCopyFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

class TRpEvSumFunction : public TRpEvElementFunction {
public:
    TRpEvSumFunction() { IsAggregate = true; }
    void Accumulate() override;
    TRpEvResult Compute() override;
    void ResetAggregate() override;

protected:
    TRpEvResult total_;
    bool assigned_ = false;
};

class TRpEvAverageFunction : public TRpEvSumFunction {
public:
    void Accumulate() override;
    TRpEvResult Compute() override;
    void ResetAggregate() override;

private:
    int count_ = 0;
    TRpEvResult average_ = TRpEvResult::Integer(0);
};

// MAX and MIN: one running best, replaced by a greater (MAX) or smaller
// (MIN) value.
class TRpEvBestFunction : public TRpEvElementFunction {
public:
    void Accumulate() override;
    TRpEvResult Compute() override;
    void ResetAggregate() override;

protected:
    explicit TRpEvBestFunction(bool greater) : greater_(greater) { IsAggregate = true; }

private:
    TRpEvResult best_;
    bool assigned_ = false;
    bool greater_;
};

class TRpEvMaxFunction : public TRpEvBestFunction {
public:
    TRpEvMaxFunction() : TRpEvBestFunction(true) {}
};

class TRpEvMinFunction : public TRpEvBestFunction {
public:
    TRpEvMinFunction() : TRpEvBestFunction(false) {}
};

// COUNT: takes no argument; grows by one per accumulate pass.
class TRpEvCountFunction : public TRpEvElementFunction {
public:
    TRpEvCountFunction() { IsAggregate = true; }
    TRpEvResult Evaluate(TRpFiFo& queue) override;
    void ResetAggregate() override { count_ = 0; }

private:
    int32_t count_ = 0;
};

class TRpEvTrue : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

class TRpEvFalse : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

// The integer part; a float whose integer part is no 32-bit integer (or that
// is infinite or not a number) is a wrong argument.
class TRpEvIntFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

class TRpEvFracFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

class TRpEvSQRTFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

// Integer division: floats rounded (halves to even) first; operands or a
// quotient that are no 32-bit integers are wrong arguments.
class TRpEvDivFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

class TRpEvTypeOfFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

class TRpEvFormatNumericFunction : public TRpEvElementFunction {
public:
    TRpEvResult Compute() override;
};

}  // namespace qmx
