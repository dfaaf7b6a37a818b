// What every measurement page does alike: the question whether to save the
// run and the preview or print of its report, against the shipped English
// texts and a scripted dialog service.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/message_boxes.h"
#include "modes/run/common/page_family.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

class PageFamilyTest : public ::testing::Test {
protected:
    PageFamilyTest() { language.LoadLanguageStrings("en"); }
    TLanguage language{std::string(QMX_SOURCE_DIR) + "/data/Languages"};
    TScriptedDialogs dialogs;
    TMessageBoxes boxes{dialogs, language};
};

// No question without unsaved data; with them Yes saves first and answers
// whether the data are saved now, No goes on, Cancel stays.
TEST_F(PageFamilyTest, QuerySaveCases) {
    struct TCase {
        const char* name;
        bool hasData, saved;
        std::optional<TModalResult> answer;  // none: no question
        bool saveSucceeds;
        bool expected;
        int saves;
    };
    const TCase cases[] = {
        {"empty run", false, false, std::nullopt, true, true, 0},
        {"saved run", true, true, std::nullopt, true, true, 0},
        {"empty and saved", false, true, std::nullopt, true, true, 0},
        {"yes, saved", true, false, mrYes, true, true, 1},
        // The save dialog cancelled: the run stays (it would be cleared).
        {"yes, save cancelled", true, false, mrYes, false, false, 1},
        {"no", true, false, mrNo, true, true, 0},
        {"cancel", true, false, mrCancel, true, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedDialogs d;
        if (c.answer) d.AnswerMessage(*c.answer);
        int saves = 0;
        const bool answer = QuerySaveRun(c.hasData, c.saved, TMessageBoxes(d, language), [&] {
            ++saves;
            return c.saveSucceeds;
        });
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(saves, c.saves);
        ASSERT_EQ(d.Requests().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            const auto& r = d.Requests()[0];
            EXPECT_EQ(r.Text, "The measurement has not been saved. Do you want to save it?");
            EXPECT_EQ(r.Caption, "Warning");
            EXPECT_EQ(r.Buttons, TMsgButtons::YesNoCancel);
            EXPECT_EQ(r.Icon, TMsgIcon::Warning);
        }
        EXPECT_TRUE(d.Failures().empty());
    }
}

// A print the report form reports as failed, or that raises, shows the
// kind's message under "ErrInfo" with the error icon; previews and good
// prints show none. The button is off while the report runs and on again
// after, what was prepared is freed and the measuring bar is reset.
TEST_F(PageFamilyTest, ReportOutputAndItsFailedPrintMessage) {
    struct TCase {
        const char* name;
        TReportOutput output;
        TReportKind kind;
        int outcome;  // 1 ran, 0 failed, -1 raised
        const char* message;  // nullptr: none
    };
    const TCase cases[] = {
        {"chart report printed", TReportOutput::Print, TReportKind::Chart, 1, nullptr},
        {"chart report failed", TReportOutput::Print, TReportKind::Chart, 0, "The report could not be printed!"},
        {"table failed", TReportOutput::Print, TReportKind::Table, 0, "The table could not be printed!"},
        {"chart only failed", TReportOutput::Print, TReportKind::ChartOnly, 0, "The chart could not be printed!"},
        {"print raised", TReportOutput::Print, TReportKind::Table, -1, "The table could not be printed!"},
        {"preview failed", TReportOutput::Preview, TReportKind::Chart, 0, nullptr},
        {"preview raised", TReportOutput::Preview, TReportKind::ChartOnly, -1, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedDialogs d;
        if (c.message) d.AnswerMessage(mrOk);
        std::vector<std::string> steps;
        TReportOutputSteps s;
        bool enabled = true;
        s.EnableButton = [&](bool on) {
            enabled = on;
            steps.push_back(on ? "enable" : "disable");
        };
        s.Prepare = [&] { steps.push_back("prepare"); };
        s.Release = [&] { steps.push_back("release"); };
        s.MeasuringBarReset = [&] { steps.push_back("bar"); };
        s.Call = [&](TReportOutput output) {
            EXPECT_FALSE(enabled);
            EXPECT_EQ(output, c.output);
            steps.push_back("call");
            if (c.outcome < 0) throw std::runtime_error("printer gone");
            return c.outcome == 1;
        };
        EXPECT_EQ(RunReportOutput(c.output, c.kind, s, TMessageBoxes(d, language)), c.outcome == 1);
        EXPECT_EQ(steps, (std::vector<std::string>{"disable", "prepare", "call", "release", "bar", "enable"}));
        ASSERT_EQ(d.Requests().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(d.Requests()[0].Text, c.message);
            EXPECT_EQ(d.Requests()[0].Caption, "Error");
            EXPECT_EQ(d.Requests()[0].Icon, TMsgIcon::Error);
        }
        EXPECT_TRUE(d.Failures().empty());
    }
    // A failing preparation: no call, the button back.
    TReportOutputSteps s;
    bool enabled = true, called = false;
    s.EnableButton = [&](bool on) { enabled = on; };
    s.Prepare = [] { throw std::runtime_error("no statistics"); };
    s.Call = [&](TReportOutput) { return called = true; };
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(RunReportOutput(TReportOutput::Print, TReportKind::Chart, s, boxes));
    EXPECT_FALSE(called);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(dialogs.Requests().size(), 1u);
}

}  // namespace
}  // namespace qmx
