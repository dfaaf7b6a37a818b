/*
 * Supplies the functions a report expression can call and the table that turns their names into
 * elements. InstallExpressionFunctions builds a library, fills it and hands it to the context; a
 * name is then looked up there and its class makes a fresh element, or an error element stands in.
 * Compute checks the number and kinds of the collected arguments, and a wrong argument yields an
 * error result rather than an exception. SUM, AVERAGE, MAX and MIN fold each value in Accumulate
 * and report the running state from Compute until ResetAggregate starts them over; COUNT does both
 * steps in its own Evaluate.
 */
#include "reports/engine/rp_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/rtl/sysutils.h"
#include "platform/rtl/threads.h"

namespace qmx {

// ---- the library ----------------------------------------------------------------

void TRpLibrary::Add(TRpEvElementClass elementClass, std::string name, std::string description, std::string vendor,
                     std::string argumentCode) {
    // Names are not checked against the entries already there: a second one is appended and stays
    // behind the first in lookups. Growing the vector can move the entries, so a reference from
    // EntryAt or a pointer from Find must not be kept across a call.
    TRpLibraryEntry entry;
    entry.Description = std::move(description);
    entry.ArgumentCode = std::move(argumentCode);
    entry.ElementClass = elementClass;
    entry.Name = std::move(name);
    entry.Vendor = std::move(vendor);
    entries_.push_back(std::move(entry));
}

const TRpLibraryEntry& TRpLibrary::EntryAt(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return entries_[static_cast<size_t>(index)];
}

const TRpLibraryEntry* TRpLibrary::Find(std::string_view name) const {
    // A linear scan from the front, so the earliest of several equal names wins; the result points
    // into entries_ and stays owned by the library.
    for (const TRpLibraryEntry& e : entries_)
        if (SameText(e.Name, name)) return &e;
    return nullptr;
}

// The qualified name is needed: inside the class, plain LeadBytes would find the member getter and
// not the function that works out the set from the code page.
TRpFunctionLibrary::TRpFunctionLibrary(std::string_view codePage) : leadBytes_(qmx::LeadBytes(codePage)) {}

std::unique_ptr<TRpEvElementFunction> TRpFunctionLibrary::FindFunction(std::string_view name) const {
    const TRpLibraryEntry* e = Find(name);
    // Each call makes a new element, so two uses of SUM in one expression do not share a total. An
    // unknown name and an entry registered without a class both give nullptr.
    return e && e->ElementClass ? e->ElementClass() : nullptr;
}

// Unlike FindFunction this does not return nullptr for an unknown name: the error element takes
// the place of the function and carries the message.
std::unique_ptr<TRpEvElement> TRpFunctionLibrary::CreateFunction(std::string_view name) const {
    if (auto f = FindFunction(name)) return f;
    return std::make_unique<TRpEvElementError>("Unknown function : " + std::string(name));
}

void RegisterExpressionFunctions(TRpFunctionLibrary& library) {
    // The separator is a column of its own because one row differs from the others in it.
    struct TRow {
        TRpEvElementClass elementClass;
        const char* name;
        const char* syntax;
        const char* separator;
        const char* description;
        const char* code;
    };
    // The builder lists them in this order.
    static const TRow kRows[] = {
        {RpElementClass<TRpEvIfFunction>, "IF", "IF(<Exp>, <X>, <Y>)", "|",
         "Returns <X> or <Y> depending on the boolean expression <Exp>", "5BVV"},
        {RpElementClass<TRpEvStrFunction>, "STR", "STR(<X>)", "|", "Convert a numeric <X> to a string", "7N"},
        {RpElementClass<TRpEvUpperFunction>, "UPPER", "UPPER(<X>)", "|", "Converts a string to upper case letters",
         "7S"},
        {RpElementClass<TRpEvLowerFunction>, "LOWER", "LOWER(<X>)", "|", "Converts a string to lower case letters",
         "7S"},
        {RpElementClass<TRpEvPrettyFunction>, "PRETTY", "PRETTY(<X>)", "|",
         "Makes the first character upper case and the rest lower case", "7S"},
        {RpElementClass<TRpEvTimeFunction>, "TIME", "TIME", "|", "Return current time as a string", "1"},
        {RpElementClass<TRpEvDateFunction>, "DATE", "DATE", "|", "Return current date as a string", "1"},
        {RpElementClass<TRpEvCopyFunction>, "COPY", "COPY(<X>, <St>,<Len>)", "|", "Returns a substring of string X",
         "7SNN"},
        {RpElementClass<TRpEvSumFunction>, "SUM", "SUM(<X>)", "|", "Sums the numeric <X>", "3N"},
        {RpElementClass<TRpEvCountFunction>, "COUNT", "COUNT", "|", "Increments for each iteration", "3"},
        {RpElementClass<TRpEvMaxFunction>, "MAX", "MAX(<X>)", "|", "Returns the highest <X>", "3V"},
        {RpElementClass<TRpEvMinFunction>, "MIN", "MIN(<X>)", "|", "Returns the lowest <X>", "3V"},
        {RpElementClass<TRpEvAverageFunction>, "AVERAGE", "AVERAGE(<X>)", "|", "Returns the average of numeric <X>",
         "3N"},
        {RpElementClass<TRpEvTrue>, "TRUE", "TRUE", "|", "boolean value", "5"},
        {RpElementClass<TRpEvFalse>, "FALSE", "FALSE", "|", "boolean value", "5"},
        {RpElementClass<TRpEvIntFunction>, "INT", "INT(<X>)", "|", "Returns the integer part of <X>", "2N"},
        {RpElementClass<TRpEvFracFunction>, "FRAC", "FRAC(<X>)", "|", "Returns the fractional part of <X>", "2N"},
        {RpElementClass<TRpEvSQRTFunction>, "SQRT", "SQRT(<X>)", "|", "Returns square root of <X>", "2N"},
        // Earlier versions wrote this one with a space on both sides of the bar.
        {RpElementClass<TRpEvDivFunction>, "DIV", "DIV(<X>, <Y>)", " | ", "Integer division of <X> by <Y>", "2NN"},
        {RpElementClass<TRpEvTypeOfFunction>, "TYPEOF", "TYPEOF(<Exp>)", "|", "Returns the data type of <Exp>", "6N"},
        {RpElementClass<TRpEvFormatNumericFunction>, "FORMATNUMERIC", "FORMATNUMERIC(<F>,<N>)", "|",
         "Formats numeric <N> using the mask in <F>", "7SN"},
    };
    // Appends without clearing first, so a second call on the same library would double the
    // entries. The row for TIME becomes the description "TIME|Return current time as a string".
    for (const TRow& r : kRows)
        library.Add(r.elementClass, r.name, std::string(r.syntax) + r.separator + r.description,
                    std::string(kRpBuiltinVendor), r.code);
}

void InstallExpressionFunctions(TRpExprContext& context, std::string_view codePage) {
    // Filled before it is handed over: SetFunctions takes ownership, and the local pointer is
    // empty afterwards.
    auto library = std::make_unique<TRpFunctionLibrary>(codePage);
    RegisterExpressionFunctions(*library);
    context.SetFunctions(std::move(library));
}

// ---- helpers ------------------------------------------------------------------------

namespace {

using K = TRpEvKind;

TRpEvResult WrongArguments(const char* name) { return TRpEvResult::Error(std::string("Wrong arguments for ") + name); }

bool IsNumberRpFunctions(const TRpEvResult& v) { return v.Kind == K::evInteger || v.Kind == K::evFloat; }
// Call only after IsNumberRpFunctions has said yes: a kind other than integer reads FloatValue,
// whatever the result holds. A 32-bit integer is exact in a double, so nothing is lost on the way.
double AsDoubleRpFunctions(const TRpEvResult& v) { return v.Kind == K::evInteger ? v.IntValue : v.FloatValue; }

// The 32-bit integer x stands for, when there is one: x is finite and whole
// and within the range.
bool FitsInt32(double x) { return x >= -2147483648.0 && x <= 2147483647.0; }  // false for NaN

// Sums wrap in 32 bits, as the + operator's do.
int32_t WrappingAdd(int32_t a, int32_t b) {
    // Added as unsigned because signed overflow is undefined in C++: 2147483647 + 1 gives
    // -2147483648 here.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Decoding of one UTF-8 character at i: its length in bytes (a byte that
// starts no valid character counts alone) and its code point.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
    // i must lie inside the text; callers check for the end first.
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length; 0 marks a continuation byte or another byte
    // that cannot start a character. For C3 A9 the shift gives 6, so 2 bytes; then c = 3 and (3 <<
    // 6) | 0x29 = 0xE9.
    const size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    // Set before the checks, so that each early return below leaves the raw byte value as the code
    // point.
    cp = b0;
    // A sequence cut off by the end of the text also counts as a single byte, which keeps the loop
    // below from reading past it.
    if (len <= 1 || i + len > s.size()) return 1;
    char32_t c = len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 1;
        c = (c << 6) | (b & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. It rejects overlong
    // forms: C0 80 decodes to 0, below 0x80, and so counts as the lone byte C0. Surrogate values
    // and those above 0x10FFFF are rejected with it.
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 1;
    cp = c;
    return len;
}

// The UTF-16 code units of a UTF-8 text with the byte at which each begins;
// the second half of a surrogate pair begins where its character does, and
// the text's length in bytes closes the list.
struct TUnits {
    std::vector<size_t> start;
    std::vector<bool> high;  // first half of a pair
    std::vector<bool> low;  // second half of a pair
};

// For "a", a four-byte character and "b", start is 0, 1, 1, 5, 6, while high is set only for the
// second unit and low only for the third. start is one longer than the two flag lists, so the end
// of any unit can be read as the start of the next.
TUnits Utf16Units(std::string_view s) {
    TUnits u;
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t n = DecodeUtf8(s, i, cp);
        u.start.push_back(i);
        u.high.push_back(cp >= 0x10000);
        u.low.push_back(false);
        if (cp >= 0x10000) {
            u.start.push_back(i);
            u.high.push_back(false);
            u.low.push_back(true);
        }
        // n is at least 1 even for an invalid byte, so the loop ends on any input.
        i += n;
    }
    u.start.push_back(s.size());
    return u;
}

// Casing functions: exactly one string argument.
template <class F>
TRpEvResult CaseFunction(const TRpEvElementFunction& f, const char* name, F convert) {
    if (f.ArgumentCount() != 1) return TRpEvResult::Error(std::string("Missing argument for ") + name);
    const TRpEvResult& v = f.ArgumentValue(0);
    // Another kind: its text goes on, so an error argument keeps its message
    // (a number's or a boolean's text carries nothing).
    if (v.Kind != K::evString) return TRpEvResult::Error(v.Kind == K::evError ? v.Text : "");
    return TRpEvResult::String(convert(v.Text));
}

}  // namespace

// ---- the functions --------------------------------------------------------------

TRpEvResult TRpEvIfFunction::Compute() {
    if (ArgumentCount() != 3) return WrongArguments("IF");
    const TRpEvResult& c = ArgumentValue(0);
    // The condition must be a real boolean; a number is not taken as true or false.
    if (c.Kind != K::evBoolean) return WrongArguments("IF");
    // The arguments are freed after this: the chosen one moves out.
    return std::move(Arguments[c.BoolValue ? 1 : 2]);
}

TRpEvResult TRpEvStrFunction::Compute() {
    if (ArgumentCount() == 1) {
        const TRpEvResult& v = ArgumentValue(0);
        switch (v.Kind) {
            // Only the float depends on the context's format settings. Strings and errors fall
            // through to the conversion error below.
            case K::evInteger: return TRpEvResult::String(IntToStr(v.IntValue));
            case K::evFloat: return TRpEvResult::String(FloatToStr(v.FloatValue, Context().FormatSettings()));
            case K::evBoolean: return TRpEvResult::String(v.BoolValue ? "True" : "False");
            default: break;
        }
    }
    return TRpEvResult::Error("Conversion error");
}

TRpEvResult TRpEvUpperFunction::Compute() {
    return CaseFunction(*this, "UPPER", [](const std::string& s) { return AnsiUpperCase(s); });
}

TRpEvResult TRpEvLowerFunction::Compute() {
    return CaseFunction(*this, "LOWER", [](const std::string& s) { return AnsiLowerCase(s); });
}

TRpEvResult TRpEvPrettyFunction::Compute() {
    // The lead bytes belong to the concrete library, hence the cast from what the context holds.
    // With another kind of library, or none, no byte counts as a lead byte.
    const auto* library = dynamic_cast<const TRpFunctionLibrary*>(Context().Functions());
    const std::bitset<256> noLeadBytes;
    const std::bitset<256>& lead = library ? library->LeadBytes() : noLeadBytes;
    // Capturing lead by reference is fine because CaseFunction runs the lambda before it returns.
    return CaseFunction(*this, "PRETTY", [&lead](const std::string& s) {
        if (s.empty()) return s;
        char32_t cp = 0;
        // head counts bytes, not characters, so a first letter of several bytes is not split
        // between the two conversions: "hELLO" has head 1 and becomes "Hello".
        size_t head = DecodeUtf8(s, 0, cp);
        // A lead byte of a double-byte code page starts a character of two:
        // both halves are upper-cased.
        if (cp <= 0xFF && lead.test(cp) && head < s.size()) {
            char32_t second = 0;
            head += DecodeUtf8(s, head, second);
        }
        return AnsiUpperCase(s.substr(0, head)) + AnsiLowerCase(s.substr(head));
    });
}

TRpEvResult TRpEvTimeFunction::Compute() {
    if (ArgumentCount() != 0) return TRpEvResult::Error("");
    const TFormatSettings& fs = Context().FormatSettings();
    // The time comes from the context's clock, read anew at each evaluation, and is laid out by
    // the long time format.
    return TRpEvResult::String(FormatDateTime(fs.LongTimeFormat, Context().Clock().Now(), fs));
}

TRpEvResult TRpEvDateFunction::Compute() {
    if (ArgumentCount() != 0) return TRpEvResult::Error("");
    const TFormatSettings& fs = Context().FormatSettings();
    return TRpEvResult::String(FormatDateTime(fs.ShortDateFormat, Context().Clock().Now(), fs));
}

TRpEvResult TRpEvCopyFunction::Compute() {
    if (ArgumentCount() != 3) return TRpEvResult::Error("");
    const TRpEvResult &text = ArgumentValue(0), &st = ArgumentValue(1), &ln = ArgumentValue(2);
    if (text.Kind != K::evString || st.Kind != K::evInteger || ln.Kind != K::evInteger) return TRpEvResult::Error("");
    // Plain ASCII, the common case: a code unit is a byte, no pair to keep
    // whole, and no table of units is needed.
    if (std::all_of(text.Text.begin(), text.Text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Positions count from 1. COPY("Hello", 2, 3) has n = 5 and length = min(3, 4) = 3, so
        // substr(1, 3) gives "ell"; a start of -2 becomes 1 and gives "Hel". Empty text has n = 0
        // and ends at the test below.
        const int64_t n = static_cast<int64_t>(text.Text.size());
        const int64_t start = std::max<int64_t>(st.IntValue == 0 ? 1 : st.IntValue, 1);
        // A start before the text moves to its first character; the length stays.
        if (start > n || ln.IntValue <= 0) return TRpEvResult::String("");
        const int64_t length = std::min<int64_t>(ln.IntValue, n - start + 1);
        return TRpEvResult::String(text.Text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length)));
    }
    const TUnits u = Utf16Units(text.Text);
    // The closing entry of start is not a unit, hence the minus one. The 64-bit type keeps start +
    // length from overflowing for large arguments.
    const int64_t n = static_cast<int64_t>(u.start.size()) - 1;
    int64_t start = st.IntValue == 0 ? 1 : st.IntValue;
    int64_t length = ln.IntValue;
    // Never begin with the second half of a pair, nor end with the first.
    if (length > 0 && start >= 1 && start <= n && u.low[static_cast<size_t>(start - 1)]) {
        ++start;
        --length;
    }
    const int64_t last = start + length - 1;
    // In the same text COPY from 1 for 2 would end on unit 2, the first half, so length drops to 1
    // and the result is "a".
    if (length > 0 && last >= 1 && last <= n && u.high[static_cast<size_t>(last - 1)]) --length;
    if (start < 1) start = 1;
    if (start > n || length <= 0) return TRpEvResult::String("");
    if (length > n - start + 1) length = n - start + 1;
    // Whole characters only: a half pair left by a start before the text
    // (whose end was checked before the start moved) is left out.
    const size_t from = u.start[static_cast<size_t>(start - 1)];
    size_t to = static_cast<size_t>(start - 1 + length);
    // A start of -1 and length 2 in that text has last = 0, which passes the earlier test; moved
    // to 1 it would end on unit 2, so to goes from 2 back to 1. to - 1 is a valid index because
    // length is at least 1 here.
    if (u.high[to - 1]) --to;
    // u.start turns units back into bytes; with to = n it gives the closing entry, the length of
    // the text.
    return TRpEvResult::String(text.Text.substr(from, u.start[to] - from));
}

// ---- aggregates -----------------------------------------------------------------

void TRpEvSumFunction::Accumulate() {
    if (ArgumentCount() != 1) {
        total_ = TRpEvResult::Error("");
        return;
    }
    const TRpEvResult& v = ArgumentValue(0);
    // The first value decides the kind of the total. A first value that is no number makes it an
    // error, and that lasts until ResetAggregate.
    if (!assigned_) {
        total_ = IsNumberRpFunctions(v) ? v : TRpEvResult::Error("");
    } else if (total_.Kind == K::evError) {
        // An error total stays one.
    } else if (v.Kind == K::evString) {
        total_ = TRpEvResult::Error("");
    } else if (IsNumberRpFunctions(v)) {
        // Two integers stay an integer; once a float has come in, the total remains a float: 2,
        // then 1.5, then 1 gives 4.5.
        if (total_.Kind == K::evInteger && v.Kind == K::evInteger)
            total_ = TRpEvResult::Integer(WrappingAdd(total_.IntValue, v.IntValue));
        else total_ = TRpEvResult::Float(AsDoubleRpFunctions(total_) + AsDoubleRpFunctions(v));
    }
    // A boolean or an error value is skipped.
    assigned_ = true;
}

TRpEvResult TRpEvSumFunction::Compute() { return assigned_ ? total_ : TRpEvResult::Integer(0); }

// Clearing the flag is enough: Compute then answers 0 and the next value overwrites the old
// total_.
void TRpEvSumFunction::ResetAggregate() { assigned_ = false; }

void TRpEvAverageFunction::Accumulate() {
    // The sum must take its step first, as the average is worked out from the total_ it leaves
    // behind.
    TRpEvSumFunction::Accumulate();
    // Counts passes. It goes up before the division, so the divisor is 1 on the first pass and not
    // 0.
    count_ = static_cast<int>(static_cast<uint32_t>(count_) + 1u);
    average_ = IsNumberRpFunctions(total_) ? TRpEvResult::Float(AsDoubleRpFunctions(total_) / count_) : TRpEvResult::Error("");
}

TRpEvResult TRpEvAverageFunction::Compute() { return average_; }

void TRpEvAverageFunction::ResetAggregate() {
    TRpEvSumFunction::ResetAggregate();
    count_ = 0;
    average_ = TRpEvResult::Float(0.0);
}

void TRpEvBestFunction::Accumulate() {
    if (ArgumentCount() != 1) {
        best_ = TRpEvResult::Error("");
        return;
    }
    const TRpEvResult& v = ArgumentValue(0);
    if (!assigned_) {
        // The first value is taken whatever its kind and fixes what later ones are compared with;
        // if it is an error, nothing replaces it before a reset.
        best_ = v;
        assigned_ = true;
        return;
    }
    // Stays 0 for kinds that cannot be compared, and 0 replaces nothing. Equal values leave it 0
    // as well, so the first of them is kept: after integer 3, a float 3.0 does not change the
    // kind.
    int order = 0;  // v against best
    if (IsNumberRpFunctions(best_) && IsNumberRpFunctions(v)) {
        if (best_.Kind == K::evInteger && v.Kind == K::evInteger)
            order = v.IntValue < best_.IntValue ? -1 : v.IntValue > best_.IntValue ? 1 : 0;
        else {
            const double a = AsDoubleRpFunctions(v), b = AsDoubleRpFunctions(best_);
            order = a < b ? -1 : a > b ? 1 : 0;  // not a number: never replaces
        }
    } else if (best_.Kind == K::evString && v.Kind == K::evString) {
        order = CompareUtf16Units(v.Text, best_.Text);
    } else if (best_.Kind == K::evBoolean && v.Kind == K::evBoolean) {
        // False counts as 0 and true as 1, so MAX over booleans turns true once one of them is
        // true, and MIN turns false once one is false.
        order = static_cast<int>(v.BoolValue) - static_cast<int>(best_.BoolValue);
    }
    // An error best stays; a value of another kind is skipped.
    if (greater_ ? order > 0 : order < 0) best_ = v;
}

TRpEvResult TRpEvBestFunction::Compute() { return assigned_ ? best_ : TRpEvResult::Integer(0); }

void TRpEvBestFunction::ResetAggregate() { assigned_ = false; }

TRpEvResult TRpEvCountFunction::Evaluate(TRpFiFo& queue) {
    // The arguments are taken off the queue even though COUNT allows none. Their number must be
    // read before ReleaseArguments lets them go.
    CollectArguments(queue);
    const bool any = ArgumentCount() > 0;
    ReleaseArguments();
    if (any) return TRpEvResult::Error(std::string("COUNT - ") + "Too many arguments");
    // Only an accumulate pass counts; any other evaluation reports the number reached so far.
    if (queue.Aggregating) count_ = static_cast<int32_t>(static_cast<uint32_t>(count_) + 1u);
    return TRpEvResult::Integer(count_);
}

// ---- the rest ---------------------------------------------------------------------

TRpEvResult TRpEvTrue::Compute() {
    return ArgumentCount() == 0 ? TRpEvResult::Boolean(true) : TRpEvResult::Error("Too many arguments");
}

TRpEvResult TRpEvFalse::Compute() {
    return ArgumentCount() == 0 ? TRpEvResult::Boolean(false) : TRpEvResult::Error("Too many arguments");
}

TRpEvResult TRpEvIntFunction::Compute() {
    if (ArgumentCount() != 1) return WrongArguments("INT");
    const TRpEvResult& v = ArgumentValue(0);
    if (v.Kind == K::evInteger) return v;
    if (v.Kind != K::evFloat) return WrongArguments("INT");
    // Cut before the range test, so that 2147483647.9 still passes as 2147483647. Truncation goes
    // towards zero: -3.7 gives -3.
    const double whole = std::trunc(v.FloatValue);
    // Infinite, not a number or beyond 32 bits: there is no such integer.
    if (!FitsInt32(whole)) return WrongArguments("INT");
    return TRpEvResult::Integer(static_cast<int32_t>(whole));
}

TRpEvResult TRpEvFracFunction::Compute() {
    if (ArgumentCount() != 1) return TRpEvResult::Error("");
    const TRpEvResult& v = ArgumentValue(0);
    if (v.Kind == K::evInteger) return TRpEvResult::Float(0.0);
    if (v.Kind != K::evFloat) return TRpEvResult::Error("");
    // Keeps the sign of the argument: -3.25 gives -0.25.
    return TRpEvResult::Float(v.FloatValue - std::trunc(v.FloatValue));
}

TRpEvResult TRpEvSQRTFunction::Compute() {
    const TRpEvResult& v = ArgumentValue(0);
    if (ArgumentCount() != 1 || !IsNumberRpFunctions(v) || AsDoubleRpFunctions(v) < 0)
        return TRpEvResult::Error("Invalid argument to SQRT function");
    // The result is a float for an integer argument too: SQRT(9) is 3.0.
    return TRpEvResult::Float(std::sqrt(AsDoubleRpFunctions(v)));
}

TRpEvResult TRpEvDivFunction::Compute() {
    if (ArgumentCount() != 2) return WrongArguments("DIV");
    int32_t operand[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const TRpEvResult& v = ArgumentValue(i);
        if (v.Kind == K::evInteger) {
            operand[i] = v.IntValue;
        } else if (v.Kind == K::evFloat) {
            // Halves to the even neighbour (the default rounding mode).
            const double r = std::nearbyint(v.FloatValue);
            // Tested before the cast, since converting a double outside the range to an integer is
            // undefined.
            if (!FitsInt32(r)) return WrongArguments("DIV");
            operand[i] = static_cast<int32_t>(r);
        } else {
            return WrongArguments("DIV");
        }
    }
    // Tested after rounding, so a divisor of 0.4 counts as zero too.
    if (operand[1] == 0) return TRpEvResult::Error("Division by Zero");
    // The one quotient beyond 32 bits (and a trap on the processor).
    if (operand[0] == std::numeric_limits<int32_t>::min() && operand[1] == -1) return WrongArguments("DIV");
    // The quotient is cut towards zero: 7.5 and 2.5 round to 8 and 2 and give 4, while -7 and 2
    // give -3.
    return TRpEvResult::Integer(operand[0] / operand[1]);
}

TRpEvResult TRpEvTypeOfFunction::Compute() {
    if (ArgumentCount() != 1) return WrongArguments("TypeOf");
    switch (ArgumentValue(0).Kind) {
        case K::evInteger: return TRpEvResult::String("INTEGER");
        case K::evFloat: return TRpEvResult::String("FLOAT");
        case K::evString: return TRpEvResult::String("STRING");
        case K::evBoolean: return TRpEvResult::String("BOOLEAN");
        case K::evError: break;
    }
    // A string result and not an error, so an expression can test for a failed argument by
    // comparing with "ERROR".
    return TRpEvResult::String("ERROR");
}

TRpEvResult TRpEvFormatNumericFunction::Compute() {
    if (ArgumentCount() != 2) return TRpEvResult::Error("");
    const TRpEvResult &mask = ArgumentValue(0), &n = ArgumentValue(1);
    if (mask.Kind != K::evString || !IsNumberRpFunctions(n)) return TRpEvResult::Error("");
    // A mask that FormatFloat rejects by raising an Exception becomes an error result, so it does
    // not break off the evaluation.
    try {
        return TRpEvResult::String(FormatFloat(mask.Text, AsDoubleRpFunctions(n), Context().FormatSettings()));
    } catch (const Exception&) {
        return TRpEvResult::Error("Invalid format or value specified");
    }
}

}  // namespace qmx
