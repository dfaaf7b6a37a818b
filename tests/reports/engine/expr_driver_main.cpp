// qmx_expr_driver: the expression engine as a filter, for the differential
// run against the independent evaluator in expr_oracle/ (whose DRIVER.md is
// the contract; change both together).
//
// Input (stdin): one expression a line, UTF-8, ending with "\n"; nothing else
// is stripped (a "\r" or a tab is part of the text).
// Output (stdout): one line a case, in order: KIND "\t" TEXT "\n".
//   KIND: integer, float, string, boolean, error; "exception" (never
//   expected) when something raised, with its message.
//   TEXT: integer digits with "-" when negative; a float by FloatToStr with
//   "." as decimal separator; a string itself; "True" or "False"; an error's
//   message. "\" is written "\\", tab "\t", LF "\n", CR "\r"; nothing else is
//   escaped.
//   FloatToStr rounds the exact binary value to 15 significant digits, a tie
//   away from zero: 1000000000000005 gives "1.00000000000001E15" and
//   999999999999996.5 gives "999999999999997".
//
// The world of every case: invariant format settings; a context titled
// "QMX" on a fixed clock; one in-memory dataset MAIN with three records
//   ID integer 1, 2, 3
//   N  integer 2147483647, -5, 100
//   X  float   2.5, -0.125, 1e20
//   S  string  "abc", "Zażółć", "😀x"
//   FLAG boolean True, False, True
// and a local environment (acquired once for the run, with the dataset
// list) holding, in this order: A = 1, B = 'x', C = A + ID, ID = 'shadow',
// SELF = SELF + 1, P = Q * 2, Q = P + 1, CNT = COUNT, F = X * 2,
// AV = AVERAGE(N), APPSTARTTIME = '12:00:00', APPSTARTDATE = '2026-01-01'.
//
// Per line: compile with the dataset list [MAIN] and the local environment;
// ResetAggregates; for records 1, 2, 3 in turn make it current and
// Accumulate; with record 3 current, Evaluate and print; Release.
// Nesting: the text inside parentheses, a function argument, the text after
// NOT or a sign and the right-hand text of an operator are one level deeper;
// a text at level 257 (the whole text is level 0) compiles as the error
// "Error in expression : %s" with the text, spaces stripped.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/threads.h"
#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_evaluator.h"
#include "reports/engine/rp_functions.h"

namespace qmx {
namespace {

void Escape(const std::string& text, std::string& out) {
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

void Line(const TRpEvResult& r, const TFormatSettings& fs, std::string& out) {
    if (r.Kind == TRpEvKind::evError) {
        out += "error\t";
        Escape(r.Text, out);
    } else {
        out += KindName(r.Kind);
        out += '\t';
        Escape(ResultToText(r, fs), out);
    }
    out += '\n';
}

std::unique_ptr<TMemDataSet> MakeMain() {
    auto main = std::make_unique<TMemDataSet>();
    main->SetName("MAIN");
    main->SetFields({{"ID", TFieldType::ftInteger},
                     {"N", TFieldType::ftInteger},
                     {"X", TFieldType::ftFloat},
                     {"S", TFieldType::ftString},
                     {"FLAG", TFieldType::ftBoolean}});
    main->Open();
    main->AppendRecord({int64_t{1}, int64_t{2147483647}, 2.5, std::string("abc"), int64_t{1}});
    main->AppendRecord(
        {int64_t{2}, int64_t{-5}, -0.125, std::string("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"), int64_t{0}});
    main->AppendRecord({int64_t{3}, int64_t{100}, 1e20, std::string("\xF0\x9F\x98\x80x"), int64_t{1}});
    return main;
}

int Run() {
    TFakeClock clock(1000, EncodeDate(2026, 1, 1) + 0.5);
    const TFormatSettings fs = TFormatSettings::Invariant();
    TRpExprContext context(clock, fs, "QMX");
    InstallExpressionFunctions(context);
    InstallGlobalEnvironment(context);

    std::unique_ptr<TMemDataSet> main = MakeMain();
    TRpDataSetList dataSets{main.get()};
    TRpEvEnvironment local(context);
    local.SetDataSets(&dataSets);
    const char* const variables[][2] = {{"A", "1"},
                                        {"B", "'x'"},
                                        {"C", "A + ID"},
                                        {"ID", "'shadow'"},
                                        {"SELF", "SELF + 1"},
                                        {"P", "Q * 2"},
                                        {"Q", "P + 1"},
                                        {"CNT", "COUNT"},
                                        {"F", "X * 2"},
                                        {"AV", "AVERAGE(N)"},
                                        {"APPSTARTTIME", "'12:00:00'"},
                                        {"APPSTARTDATE", "'2026-01-01'"}};
    for (const auto& v : variables) local.DefineVariable(v[0], v[1]);
    local.Acquire();

    TRpEvaluator ev(context);
    ev.SetDataSets(&dataSets);
    ev.Environment = &local;
    std::string out;
    std::string text;
    while (std::getline(std::cin, text)) {
        try {
            ev.Compile(text);
            ev.ResetAggregates();
            main->First();
            for (int record = 0; record < 3; ++record) {
                if (record > 0) main->Next();
                ev.Accumulate();
            }
            Line(ev.Evaluate(), fs, out);
            ev.Release();
        } catch (const std::exception& e) {
            out += "exception\t";
            Escape(e.what(), out);
            out += '\n';
            if (ev.Prepared()) ev.Release();
        }
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    local.Release();
    return 0;
}

}  // namespace
}  // namespace qmx

int main() {
    std::ios::sync_with_stdio(false);
    return qmx::Run();
}
