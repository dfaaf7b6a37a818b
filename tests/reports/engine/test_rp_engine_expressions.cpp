// The engine context's expressions: the built-in function library from the
// start, the application's name and the start time the engine captured.
// The expression language's own suites need no engine (they build in the
// sanitizer build without it); these need its printers and dialogs.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/rtl/threads.h"
#include "reports/engine/rp_evaluator.h"

namespace qmx::test {
namespace {

class EngineExpressions : public EngineFixture {};

TEST_F(EngineExpressions, TheEnginesContextHasTheFunctionLibrary) {
    TFakeClock clock{0, 45000.25};
    TRpEngine engine(
        registry_,
        TRpEngineServices{
            *printers_, dialogs_, dispatcher_, temp_, nullptr, {}, &clock, TFormatSettings::Invariant(), "qmx"});
    TRpEvaluator ev(engine.Expressions());
    const TRpEvResult r = ev.EvaluateOnce("UPPER(APPNAME) + STR(DIV(7, 2)) + TIME");
    EXPECT_EQ(r.Kind, TRpEvKind::evString);
    EXPECT_EQ(r.Text, "QMX306:00:00");
}

// The program's expressions go through the engine context, which has the
// built-in functions from the start.
class EngineFunctions : public EngineFixture {};

TEST_F(EngineFunctions, TheEngineContextHasTheBuiltInFunctions) {
    TRpEvaluator ev(engine_->Expressions());
    const TRpEvResult r = ev.EvaluateOnce("PRETTY(UPPER('ab') + LOWER('CD'))");
    EXPECT_EQ(r.Kind, TRpEvKind::evString);
    EXPECT_EQ(r.Text, "Abcd");
}

class EngineEnvironment : public EngineFixture {};

TEST_F(EngineEnvironment, TheEnginesExpressionsKnowTheStartAndTheApplicationsTitle) {
    TFakeClock clock{0, 45000.25};  // 2023-03-15 06:00
    TRpEngine engine(registry_,
                     TRpEngineServices{*printers_,
                                       dialogs_,
                                       dispatcher_,
                                       temp_,
                                       nullptr,
                                       {},
                                       &clock,
                                       TFormatSettings::Invariant(),
                                       "QMX Kalibrator"});
    clock.Advance(3600000);  // captured when the engine was made
    TRpEvaluator ev(engine.Expressions());
    EXPECT_EQ(ResultToText(ev.EvaluateOnce("UPPER(APPNAME) + ' ' + AppStartDate + ' ' + [AppStartTime]"),
                           engine.Expressions().FormatSettings()),
              "QMX KALIBRATOR 2023-03-15 06:00:00");
}

}  // namespace
}  // namespace qmx::test
