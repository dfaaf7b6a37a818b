// Report expressions: 1,000,000 evaluations of a compiled ten-operator
// arithmetic expression over an integer and a float field of an in-memory
// dataset, against its anchor, the same expression in a compiled math
// parser (muparser) fed from the same fields in the same run. The cursor
// moves to the next record before every evaluation on both sides, so the
// difference is the evaluation. Also a string-heavy group expression (the
// kind a group break compares per record) over the same records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include <muParser.h>

#include "platform/data/dataset.h"
#include "platform/rtl/threads.h"
#include "reports/engine/rp_evaluator.h"
#include "reports/engine/rp_functions.h"

namespace {

using namespace qmx;

constexpr int kRecords = 1000;
constexpr int64_t kEvaluations = 1000000;

// Ten operators: * + * - / + * - * +
const char* const kArithmetic = "A * 3 + B * 2 - A / 4 + B * B - A * 2 + 7";
const char* const kArithmeticMu = "A * 3 + B * 2 - A / 4 + B * B - A * 2 + 7";
const char* const kGroup = "UPPER(COPY(NAME, 1, 3)) + '-' + PRETTY(CITY) + ' ' + STR(A) + IF(B > 500, ' high', ' low')";

struct TData {
    TSteadyClock clock;
    TRpExprContext context{clock, TFormatSettings::Invariant(), "QMX"};
    TMemDataSet data;
    TRpDataSetList list{&data};

    TData() {
        InstallExpressionFunctions(context);
        data.SetName("DATA");
        data.SetFields({{"A", TFieldType::ftInteger},
                        {"B", TFieldType::ftFloat},
                        {"NAME", TFieldType::ftString},
                        {"CITY", TFieldType::ftString}});
        data.Open();
        const char* cities[] = {"wARSZAWA", "kraków", "ŁÓDŹ", "gdańsk"};
        for (int i = 0; i < kRecords; ++i)
            data.AppendRecord(
                {int64_t{i * 7 - 3000}, i * 1.25 + 0.5, "Customer " + std::to_string(i), std::string(cities[i % 4])});
        data.First();
    }
    // The next record, round the dataset.
    void Step() {
        data.Next();
        if (data.Eof()) data.First();
    }
};

void BM_Expression_Arithmetic(benchmark::State& state) {
    TData d;
    TRpEvaluator ev(d.context);
    ev.SetDataSets(&d.list);
    ev.Compile(kArithmetic);
    const TRpEvResult first = ev.Evaluate();
    if (first.Kind != TRpEvKind::evFloat) {
        state.SkipWithError(("the expression gives no float: " + first.Text).c_str());
        return;
    }
    double sum = 0;
    for (auto _ : state) {
        d.Step();
        sum += ev.Evaluate().FloatValue;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Expression_Arithmetic)->Iterations(kEvaluations)->Unit(benchmark::kNanosecond);

void BM_Expression_Arithmetic_Anchor_muparser(benchmark::State& state) {
    TData d;
    TField& a = d.data.FieldByName("A");
    TField& b = d.data.FieldByName("B");
    double va = 0, vb = 0;
    mu::Parser p;
    p.DefineVar("A", &va);
    p.DefineVar("B", &vb);
    p.SetExpr(kArithmeticMu);
    // Both sides compute the same value.
    {
        TRpEvaluator ev(d.context);
        ev.SetDataSets(&d.list);
        ev.Compile(kArithmetic);
        va = static_cast<double>(a.AsInteger());
        vb = b.AsFloat();
        const TRpEvResult ours = ev.Evaluate();
        if (ours.Kind != TRpEvKind::evFloat || std::abs(ours.FloatValue - p.Eval()) > 1e-9) {
            state.SkipWithError("the two sides disagree");
            return;
        }
    }
    double sum = 0;
    for (auto _ : state) {
        d.Step();
        va = static_cast<double>(a.AsInteger());
        vb = b.AsFloat();
        sum += p.Eval();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Expression_Arithmetic_Anchor_muparser)->Iterations(kEvaluations)->Unit(benchmark::kNanosecond);

// A group break's value per record: field texts cut, cased and joined.
void BM_Expression_StringGroup(benchmark::State& state) {
    TData d;
    TRpEvaluator ev(d.context);
    ev.SetDataSets(&d.list);
    ev.Compile(kGroup);
    const TRpEvResult first = ev.Evaluate();
    if (first.Kind != TRpEvKind::evString) {
        state.SkipWithError(("the expression gives no string: " + first.Text).c_str());
        return;
    }
    size_t length = 0;
    for (auto _ : state) {
        d.Step();
        length += ev.Evaluate().Text.size();
    }
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Expression_StringGroup)->Iterations(kEvaluations)->Unit(benchmark::kNanosecond);

}  // namespace
