// Expression environments: variables reached by name from expressions (the
// report's page number changed in place, the global start time and
// application name), the counted acquire and release with the global
// environment's release guard, queues that outlive their variables, and the
// stored form ("Strings" and "DATA") through the component stream, checked
// against Free Pascal's reading of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/typinfo.h"
#include "reports/engine/rp_environment.h"
#include "test_util/fpc_objtext.h"
#include "expr_fixture.h"

namespace qmx {

// A component publishing an environment, as a report publishes Functions.
class TEnvHolder : public TComponent {
    QMX_DECLARE_CLASS(TEnvHolder)
public:
    TEnvHolder(TComponent* owner, TRpExprContext& context) : TComponent(owner), Functions(context) {}
    TRpEvEnvironment Functions;
};

// clang-format off
QMX_BEGIN_CLASS(TEnvHolder, TComponent)
    .Obj("Functions", [](const TEnvHolder& h) { return &h.Functions; })
QMX_END_CLASS()
// clang-format on

namespace {

using exprtest::TExprFixture;

class Environment : public ::testing::Test, public TExprFixture {
protected:
    void SetUp() override {
        global_ = &InstallGlobalEnvironment(context);
        report_ = std::make_unique<TRpEvEnvironment>(context);
        // As every report defines them.
        report_->DefineVariable("PageNumber", "0");
        report_->DefineVariable("ColumnNumber", "0");
        report_->DefineVariable("ReportTitle", "''");
    }
    // "kind:text" of a compiled evaluator's value.
    std::string Value(TRpEvaluator& ev) { return Show(ev.Evaluate()); }

    TRpEvEnvironment* global_ = nullptr;
    std::unique_ptr<TRpEvEnvironment> report_;
};

TEST_F(Environment, ExpressionsReachVariablesByNameAndSeeLiteralsChangedInPlace) {
    report_->DefineVariable("Twice", "PAGENUMBER * 2");
    report_->DefineVariable("Self", "SELF + 1");
    report_->DefineVariable("AppName", "'local'");  // the local environment comes first
    report_->Acquire();
    struct Case {
        const char* text;
        const char* before;  // PAGENUMBER 0, empty title
        const char* after;  // PAGENUMBER 3, the title set
    };
    const std::vector<Case> cases = {
        {"PAGENUMBER + 1", "integer:1", "integer:4"},
        {"[pagenumber]", "integer:0", "integer:3"},
        {"twice + columnnumber", "integer:0", "integer:6"},
        {"'Page ' + PageNumber + ' of ' + ReportTitle", "string:Page 0 of ", "string:Page 3 of Raport"},
        {"[appstartdate]", "string:2023-03-15", "string:2023-03-15"},
        {"APPSTARTTIME", "string:12:00:00", "string:12:00:00"},
        {"APPNAME", "string:local", "string:local"},
        {"self", "error:Recursive calls not allowed", "error:Recursive calls not allowed"},
        {"NOPE", "error:Unknown function : NOPE", "error:Unknown function : NOPE"},
    };
    std::vector<std::unique_ptr<TRpEvaluator>> compiled;
    for (const Case& c : cases) {
        compiled.push_back(std::make_unique<TRpEvaluator>(context));
        compiled.back()->Environment = report_.get();
        compiled.back()->Compile(c.text);
        EXPECT_EQ(Value(*compiled.back()), c.before) << c.text;
    }
    TRpEvEnvironment::SetIntegerValue(report_->FirstElementOf("PAGENUMBER"), 3);
    TRpEvEnvironment::SetStringValue(report_->FirstElementOf("ReportTitle"), "Raport");
    // The same queues, not compiled again.
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Value(*compiled[i]), cases[i].after) << cases[i].text;

    // Without the local environment the global one answers.
    TRpEvaluator ev(context);
    EXPECT_EQ(Show(ev.EvaluateOnce("APPNAME")), "string:QMX");
    EXPECT_EQ(Show(ev.EvaluateOnce("PAGENUMBER")), "error:Unknown function : PAGENUMBER");
    compiled.clear();
    report_->Release();
}

TEST_F(Environment, VariablesAreDefinedOnceLookedUpInAnyCaseAndSetOnlyByTheirClass) {
    report_->DefineVariable("pagenumber", "99");  // exists: keeps "0"
    report_->DefineVariable("Łódź", "'miasto'");
    EXPECT_EQ(report_->Count(), 4);
    EXPECT_EQ(report_->Get(3), "ŁÓDŹ");
    EXPECT_EQ(report_->FirstElementOf("PAGENUMBER"), nullptr);  // not compiled yet
    report_->Acquire();
    EXPECT_EQ(Show(report_->GetValue("PageNumber")), "integer:0");
    EXPECT_EQ(Show(report_->GetValue("łódź")), "string:miasto");
    const TRpEvResult unknown = report_->GetValue("None");
    EXPECT_EQ(unknown.Kind, TRpEvKind::evError);
    EXPECT_EQ(unknown.Text, "");
    EXPECT_EQ(report_->FirstElementOf("None"), nullptr);
    EXPECT_NE(dynamic_cast<TRpEvElementWrapper*>(report_->FindElement("reporttitle").get()), nullptr);
    auto missing = report_->FindElement("nope");
    ASSERT_NE(dynamic_cast<TRpEvElementError*>(missing.get()), nullptr);
    EXPECT_EQ(static_cast<TRpEvElementError&>(*missing).Message, "Unknown function : nope");

    // The setters change only the class they are for.
    report_->DefineVariable("Sum", "1 + 2");  // compiled at once: prepared
    TRpEvElement* op = report_->FirstElementOf("SUM");
    ASSERT_NE(op, nullptr);
    TRpEvEnvironment::SetIntegerValue(op, 7);
    TRpEvEnvironment::SetStringValue(op, "x");
    TRpEvEnvironment::SetResultValue(op, TRpEvResult::Float(1.5));
    EXPECT_EQ(Show(report_->GetValue("SUM")), "integer:3");
    TRpEvElement* title = report_->FirstElementOf("REPORTTITLE");
    TRpEvEnvironment::SetIntegerValue(title, 5);
    TRpEvEnvironment::SetResultValue(title, TRpEvResult::Float(2.5));
    EXPECT_EQ(Show(report_->GetValue("REPORTTITLE")), "string:");
    TRpEvEnvironment::SetResultValue(title, TRpEvResult::String("T"));
    EXPECT_EQ(Show(report_->GetValue("REPORTTITLE")), "string:T");
    TRpEvElement* page = report_->FirstElementOf("PAGENUMBER");
    TRpEvEnvironment::SetStringValue(page, "x");
    TRpEvEnvironment::SetResultValue(page, TRpEvResult::Float(2.5));
    EXPECT_EQ(Show(report_->GetValue("PAGENUMBER")), "float:2.5");
    report_->Release();
}

TEST_F(Environment, AcquireAndReleaseAreCountedAndTheGlobalOneStaysCompiled) {
    // Compiling acquires the global environment once for the expression and,
    // when that compiles the global variables, once for each of them; those
    // acquisitions are never given back, so the globals stay compiled for
    // the rest of the run.
    EXPECT_EQ(global_->PrepareCount(), 0);
    TRpEvaluator ev(context);
    EXPECT_EQ(Show(ev.EvaluateOnce("AppName")), "string:QMX");
    EXPECT_EQ(global_->PrepareCount(), 3);
    EXPECT_NE(global_->FirstElementOf("APPNAME"), nullptr);
    EXPECT_EQ(Show(ev.EvaluateOnce("AppStartDate")), "string:2023-03-15");
    EXPECT_EQ(global_->PrepareCount(), 3);

    report_->Acquire();
    report_->Acquire();
    report_->Release();
    EXPECT_TRUE(report_->IsPrepared());
    EXPECT_EQ(Show(report_->GetValue("PAGENUMBER")), "integer:0");
    EXPECT_EQ(global_->PrepareCount(), 6);  // one for each report variable
    // Releasing the report's variables releases the global environment
    // inside the report's release: ignored.
    report_->Release();
    EXPECT_FALSE(report_->IsPrepared());
    EXPECT_EQ(global_->PrepareCount(), 6);
    EXPECT_FALSE(context.ReleaseGuard);
    EXPECT_EQ(report_->FirstElementOf("PAGENUMBER"), nullptr);
    EXPECT_THROW(report_->GetValue("PAGENUMBER"), ERpError);
    report_->Release();  // unmatched: the count stays 0
    EXPECT_EQ(report_->PrepareCount(), 0);
    report_->Acquire();
    EXPECT_EQ(Show(report_->GetValue("PAGENUMBER")), "integer:0");
    report_->Release();

    // Outside any release the global one is released as asked.
    global_->Release();
    EXPECT_EQ(global_->PrepareCount(), 8);
}

TEST_F(Environment, AQueueOutlivingItsVariableGivesAnErrorValue) {
    auto local = std::make_unique<TRpEvEnvironment>(context);
    local->DefineVariable("X", "2");
    local->DefineVariable("Y", "3");
    local->Acquire();
    TRpEvaluator ev(context);
    ev.Environment = local.get();
    ev.Compile("X * Y");
    EXPECT_EQ(Value(ev), "integer:6");
    local->RemoveVariable("x");
    EXPECT_EQ(local->Count(), 1);
    EXPECT_EQ(Value(ev), "error:Unknown function : X");
    local.reset();  // the whole environment
    ev.Compile("1");
    ev.Environment = nullptr;
    EXPECT_EQ(Value(ev), "integer:1");

    auto other = std::make_unique<TRpEvEnvironment>(context);
    other->DefineVariable("Y", "3");
    other->Acquire();
    TRpEvaluator late(context);
    late.Environment = other.get();
    late.Compile("Y + 1");
    other.reset();
    EXPECT_EQ(Value(late), "error:Unknown function : Y");
}

TEST_F(Environment, AssignCopiesExpressionsAndNeverAnotherListsObjects) {
    report_->DefineVariable("A", "1 + 1");
    TRpEvEnvironment copy(context);
    copy.Assign(*report_);
    ASSERT_EQ(copy.Count(), 4);
    EXPECT_NE(copy.Variable(3), report_->Variable(3));
    EXPECT_EQ(copy.Variable(3)->Expression(), "1 + 1");
    copy.Acquire();
    EXPECT_EQ(Show(copy.GetValue("A")), "integer:2");
    copy.Release();

    TStringList plain(true);
    plain.AddObject("B", new TObject);
    copy.Assign(plain);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.GetObject(0), nullptr);
    EXPECT_EQ(copy.FindVariable("B"), nullptr);
}

// ---- the stored form -------------------------------------------------------------

std::string Write(TComponent& c) {
    TMemoryStream s;
    WriteComponentToStream(c, s);
    return s.DataString();
}

class StoredEnvironment : public ::testing::Test, public TExprFixture {
protected:
    void SetUp() override {
        registry_.Register<TEnvHolder>();
        saved_.SetName("Report");
        saved_.Functions.DefineVariable("A", "1");
        saved_.Functions.DefineVariable("B", "'x'");
    }
    // Reads a stream into a fresh holder.
    std::unique_ptr<TEnvHolder> Read(const std::string& binary) {
        auto h = std::make_unique<TEnvHolder>(nullptr, context);
        TMemoryStream s(binary);
        ReadComponentFromStream(s, registry_, h.get());
        return h;
    }
    TClassRegistry registry_;
    TEnvHolder saved_{nullptr, context};
};

TEST_F(StoredEnvironment, NamesAndExpressionsComeBackAsVariables) {
    auto read = Read(Write(saved_));
    TRpEvEnvironment& env = read->Functions;
    ASSERT_EQ(env.Count(), 2);
    EXPECT_EQ(env.Get(0), "A");
    EXPECT_EQ(env.Get(1), "B");
    env.Acquire();
    EXPECT_EQ(Show(env.GetValue("A")), "integer:1");
    EXPECT_EQ(Show(env.GetValue("B")), "string:x");
    env.Release();

    // Damaged streams: a name without an expression stays unknown to
    // expressions, a surplus expression is dropped, and no list is no
    // variable.
    const std::string text =
        "object Report: TEnvHolder\n"
        "  Functions.Strings = (\n    'P'\n    'Q')\n"
        "  Functions.DATA = (\n    '5')\n"
        "end\n";
    auto damaged = Read(ObjectTextToBinary(text));
    ASSERT_EQ(damaged->Functions.Count(), 2);
    damaged->Functions.Acquire();
    EXPECT_EQ(Show(damaged->Functions.GetValue("P")), "integer:5");
    EXPECT_EQ(damaged->Functions.GetValue("Q").Kind, TRpEvKind::evError);
    TRpEvaluator ev(context);
    ev.Environment = &damaged->Functions;
    EXPECT_EQ(Show(ev.EvaluateOnce("Q")), "error:Unknown function : Q");
    damaged->Functions.Release();
    auto surplus =
        Read(ObjectTextToBinary("object Report: TEnvHolder\n  Functions.Strings = (\n    'P')\n"
                                "  Functions.DATA = (\n    '5'\n    '6')\nend\n"));
    EXPECT_EQ(surplus->Functions.Count(), 1);
    auto empty = Read(Write(*std::make_unique<TEnvHolder>(nullptr, context)));
    EXPECT_EQ(empty->Functions.Count(), 0);
}

using StoredEnvironmentFpc = test::TFpcObjTextSuite<StoredEnvironment>;

TEST_F(StoredEnvironmentFpc, TheRuntimeShowsTheNamesAndTheExpressionsAsTwoLists) {
    const std::string binary = Write(saved_);
    const auto text = fpc_->Convert("b2t", binary);
    ASSERT_TRUE(text.Ok) << text.Output;
    EXPECT_EQ(text.Output,
              "object Report: TEnvHolder\n"
              "  Functions.Strings = (\n"
              "    'A'\n"
              "    'B'\n"
              "  )\n"
              "  Functions.DATA = (\n"
              "    '1'\n"
              "    '''x'''\n"
              "  )\n"
              "end\n");
    const auto back = fpc_->Convert("t2b", text.Output);
    ASSERT_TRUE(back.Ok) << back.Output;
    EXPECT_TRUE(back.Output == binary);
}

}  // namespace
}  // namespace qmx
