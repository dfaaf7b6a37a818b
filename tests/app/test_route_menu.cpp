// The route dialog from the main window's File menu: "Generuj trasę..." opens
// it modally through the dialog interface with the program of its defaults;
// its listing buttons reach the listing's stand-in; closing it resets the
// measuring bar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "exports/forms/route_dialog.h"
#include "exports/recording_route_report.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

class RouteMenuTest : public test::QuietShellTest {
protected:
    RouteMenuTest() : QuietShellTest("qmx_route_menu_") {}

    template <class F>
    void WhenModal(std::function<void(F&)> fn, int tries = 2000) {
        test::WhenModal<F>(shell_->App(), std::move(fn), tries);
    }
};

TEST_F(RouteMenuTest, FileMenuOpensTheRouteDialog) {
    TMainForm& f = StartWindow();
    TRecordingRouteReport listing;
    f.SetRouteReport(&listing);
    f.State().Fields.MeasuringBarReset = false;
    std::vector<std::string> shown;
    WhenModal<TGcodesForm>([&shown](TGcodesForm& d) {
        shown = d.MemoLines();
        d.PodgladButton->UserClick();
        d.ZamknijButton->UserClick();
    });
    f.MenuItem("GenerujTraseMenuItem")->Click();
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown[4], "G90 G01 X0 F100");
    ASSERT_EQ(listing.Calls.size(), 1u);
    EXPECT_EQ(listing.Calls[0].Lines, shown);
    EXPECT_FALSE(listing.Calls[0].Print);
    EXPECT_TRUE(f.State().Fields.MeasuringBarReset);
    f.SetRouteReport(nullptr);
}

}  // namespace
}  // namespace qmx
