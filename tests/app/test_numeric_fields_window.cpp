// The sweep over every numeric field of the main window's pages (readout,
// environment, straightness, dynamic, positioning, service, ...) on the real
// window: letters, nothing, huge and huge negative are refused with the
// field's message and each field keeps a value within its range.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/main_form.h"
#include "shell_fixture.h"
#include "test_util/numeric_field_sweep.h"

namespace qmx {
namespace {

using test::QuietShellTest;

class NumericFieldsWindowTest : public QuietShellTest {
protected:
    NumericFieldsWindowTest() : QuietShellTest("qmx_numeric_fields_") {}
};

TEST_F(NumericFieldsWindowTest, EveryPageFieldRefusesWhatLiesOutsideItsRange) {
    TMainForm& f = StartWindow();
    // A page made on its first visit takes the same refusal when made.
    ASSERT_NE(f.DynamicPage(), nullptr);
    for (const int page : {pgPositioningReport, pgStraightness, pgFlatness, pgMPS}) ASSERT_TRUE(f.PageMadeOnDemand(page));
    const std::vector<test::TSweptField> swept = test::SweepNumericFields(f, dialogs_);
    // The pages' own fields are among them (not only the service page's).
    for (const char* name : {"ProstoliniowoscPomiarCzasRealSpinEdit", "DynamicCzasPomiaruSpinEdit",
                             "LinioweTemperaturaPowietrzaRealSpinEdit"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::any_of(swept.begin(), swept.end(), [&](const auto& s) { return s.Name == name; }));
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
