// Report expressions on arbitrary text: the first line is compiled against a
// small dataset (DATA: a text, an integer, a number, a flag and a date per
// record) and a report environment, accumulated over the records, evaluated
// and shown as text; the second line, when there is one, is the expression
// of a variable V that the first may use (itself included). Whatever the
// text, compiling and evaluating give a value or an error value: the only
// exceptions allowed are the two the language specifies, and neither can
// arise here (the evaluator is always prepared, errors are never shown as
// text), so any exception is a finding.
//
// An input that begins with "object" is also read as the object text of a
// report whose environment is stored as "Strings" and "DATA"; what reads
// is acquired and every variable evaluated, and it writes back and reads
// again to the same variables.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/component_stream.h"
#include "platform/data/dataset.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/threads.h"
#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_evaluator.h"
#include "reports/engine/rp_functions.h"

namespace {

using namespace qmx;

std::unique_ptr<TMemDataSet> SmallDataSet() {
    auto d = std::make_unique<TMemDataSet>();
    d->SetName("DATA");
    d->SetFields({{"Name", TFieldType::ftString, 20, false},
                  {"Count", TFieldType::ftInteger, 0, false},
                  {"Value", TFieldType::ftFloat, 0, false},
                  {"Flag", TFieldType::ftBoolean, 0, false},
                  {"Day", TFieldType::ftDate, 0, false}});
    d->Open();
    d->AppendRecord({std::string("Oś X"), int64_t{2147483647}, 1.5, int64_t{1}, std::string("2025-01-21")});
    d->AppendRecord({std::string("it's"), int64_t{-2147483647 - 1}, -0.0, int64_t{0}, TFieldValue{}});
    d->AppendRecord({TFieldValue{}, TFieldValue{}, 1e308, TFieldValue{}, std::string("1899-12-30")});
    return d;
}

// Shows a value the way a report prints it; error values are not text.
void Show(const TRpEvResult& r, const TFormatSettings& fs) {
    if (r.Kind != TRpEvKind::evError) (void)ResultToText(r, fs);
}

void Run(std::string_view input) {
    const size_t eol = input.find('\n');
    const std::string text(input.substr(0, eol));
    const std::string variable = eol == std::string_view::npos ? std::string() : std::string(input.substr(eol + 1));

    TFakeClock clock;
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.DecimalSeparator = ',';
    TRpExprContext context(clock, fs, "QMX");
    InstallExpressionFunctions(context);
    InstallGlobalEnvironment(context);

    auto data = SmallDataSet();
    TRpDataSetList dataSets{data.get()};
    TRpEvEnvironment env(context);
    env.SetDataSets(&dataSets);
    env.DefineVariable("PAGENUMBER", "0");
    env.DefineVariable("V", variable);
    env.Acquire();
    TRpEvEnvironment::SetIntegerValue(env.FirstElementOf("PAGENUMBER"), 2);
    Show(env.GetValue("V"), fs);

    TRpEvaluator ev(context);
    ev.SetDataSets(&dataSets);
    ev.Environment = &env;
    ev.Compile(text);
    ev.ResetAggregates();
    (void)ev.HasAggregates();
    for (data->First(); !data->Eof(); data->Next()) {
        ev.Accumulate();
        Show(ev.Evaluate(), fs);
    }
    data->Close();  // fields of a closed dataset are gone
    Show(ev.Evaluate(), fs);
    ev.ResetAggregates();
    Show(ev.Evaluate(), fs);
    Show(ev.EvaluateOnce(text), fs);
    ev.Release();
    env.Release();
}

}  // namespace

namespace qmx {

// A report's published environment, as the report stores it.
class TFzReport : public TComponent {
    QMX_DECLARE_CLASS(TFzReport)
public:
    explicit TFzReport(TComponent* owner) : TComponent(owner), Functions(Context()) {}
    static TRpExprContext& Context() {
        static TFakeClock clock;
        static TRpExprContext* context = [] {
            auto* c = new TRpExprContext(clock, TFormatSettings::Invariant(), "QMX");  // lives to exit
            InstallExpressionFunctions(*c);
            InstallGlobalEnvironment(*c);
            return c;
        }();
        return *context;
    }
    TRpEvEnvironment Functions;
};

// clang-format off
QMX_BEGIN_CLASS(TFzReport, TComponent)
    .Obj("Functions", [](const TFzReport& r) { return &r.Functions; })
QMX_END_CLASS()
// clang-format on

}  // namespace qmx

namespace {

std::string Write(qmx::TComponent& c) {
    qmx::TMemoryStream s;
    qmx::WriteComponentToStream(c, s);
    return s.DataString();
}

void ReadStored(std::string_view input) {
    using namespace qmx;
    static const TClassRegistry* registry = [] {
        auto* r = new TClassRegistry;  // immutable once built
        r->Register<TFzReport>();
        return r;
    }();
    std::string binary;
    try {
        binary = ObjectTextToBinary(input);
    } catch (const Exception&) {
        return;
    }
    auto report = std::make_unique<TFzReport>(nullptr);
    try {
        TMemoryStream in(binary);
        ReadComponentFromStream(in, *registry, report.get());
    } catch (const Exception&) {
        return;
    }
    TRpEvEnvironment& env = report->Functions;
    auto values = [&env] {
        std::vector<std::string> shown;
        env.Acquire();
        for (int i = 0; i < env.Count(); ++i) {
            const TRpEvResult r = env.GetValue(env.Get(i));
            shown.push_back(r.Kind == TRpEvKind::evError ? "E" + r.Text
                                                         : ResultToText(r, env.Context().FormatSettings()));
        }
        env.Release();
        return shown;
    };
    const std::vector<std::string> first = values();
    TMemoryStream again(Write(*report));
    auto copy = std::make_unique<TFzReport>(nullptr);
    ReadComponentFromStream(again, *registry, copy.get());
    if (copy->Functions.Count() != env.Count()) std::abort();
    for (int i = 0; i < env.Count(); ++i) {
        const auto v = env.Variable(i), w = copy->Functions.Variable(i);
        if (!v != !w || (v && v->Expression() != w->Expression())) std::abort();
    }
    (void)first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Run(input);
    if (input.substr(0, 6) == "object") ReadStored(input);
    return 0;
}
