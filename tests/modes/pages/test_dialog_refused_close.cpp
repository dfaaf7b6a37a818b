// The measurement pages' dialogs left while a number field holds a taken
// number, a lone minus or nothing, by every way out
// (test_util/refused_close_cases.h), with message boxes that run their own
// event loop as real ones do: the chart's axis range (the velocity chart's
// Y axis, Auto off) and the target value of a point.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/main_state.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/positioning/target_value_form.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "test_util/refused_close_cases.h"

namespace qmx {
namespace {

using test::TTypedText;
using test::TWayOut;

struct TGuiFirst {
    TGuiFirst() { test::EnsureGuiSession(); }
};

class PageDialogRefusedCloseTest : public ::testing::Test, private TGuiFirst {
protected:
    PageDialogRefusedCloseTest() : language_(std::string(QMX_SOURCE_DIR) + "/data/Languages/") {
        language_.LanguageId = "en";
        language_.LoadLanguageStrings("en");
    }
    TScriptedDialogs scripted_;
    test::TNestedLoopDialogs nested_{scripted_};
    TApplication app_{&nested_};
    TLanguage language_;
    TMainFields fields_;
    TUnitSettings units_;
};

TEST_F(PageDialogRefusedCloseTest, VelocityChartAxisRange) {
    TChart chart(nullptr);
    TLineSeries line(nullptr);
    for (int i = 0; i <= 10; ++i) line.AddPointXY(i, i * 0.5);
    chart.AttachSeries(line);
    TAxisScalingDialog dialog({app_, language_, fields_, [this] { return units_; }});
    const TTypedText texts[] = {{"20", true}, {"-", false}, {"", false}};
    for (TWayOut way : test::kWaysOut) {
        for (const TTypedText& t : texts) {
            SCOPED_TRACE(std::string(test::WayName(way)) + " over \"" + t.Typed + "\"");
            nested_.Messages.clear();
            TChartAxis& axis = chart.LeftAxis();
            axis.SetAutomatic(false);
            axis.SetMinimum(0);
            axis.SetMaximum(10);
            fields_.AxisAutoScale[2] = fields_.AxisAutoScale[3] = false;
            test::TWayOutSeen seen;
            test::LeaveDialog<TSkalowanieOsiForm>(
                app_, way, t.Typed, [](TSkalowanieOsiForm& f) -> TCustomEdit& { return *f.MaximumRealSpinEdit; },
                [](TSkalowanieOsiForm& f) -> TButton& { return *f.AnulujButton; },
                [](TSkalowanieOsiForm& f) -> TButton& { return *f.ZastosujButton; }, seen);
            dialog.ShowAxisScalingForm(axis, 1, true, fields_.AxisAutoScale[2], fields_.AxisAutoScale[3]);
            app_.ProcessMessages();
            test::ExpectWayOut(way, t, seen, nested_.Messages.size(), axis.GetMaximum(), 10, 20);
        }
    }
    chart.RemoveSeries(line);
}

// Under target correction: the target confirmed for a point planned at 125 mm.
TEST_F(PageDialogRefusedCloseTest, TargetValue) {
    TTargetValueDialog dialog({app_, language_, fields_, [this] { return units_; }, [] { return false; }});
    units_.ProgramMode = 3;
    const TTypedText texts[] = {{"126", true}, {"-", false}, {"", false}};
    for (TWayOut way : test::kWaysOut) {
        for (const TTypedText& t : texts) {
            SCOPED_TRACE(std::string(test::WayName(way)) + " over \"" + t.Typed + "\"");
            nested_.Messages.clear();
            test::TWayOutSeen seen;
            test::LeaveDialog<TPodajZadanaForm>(
                app_, way, t.Typed, [](TPodajZadanaForm& f) -> TCustomEdit& { return *f.WartoscRealSpinEdit; },
                [](TPodajZadanaForm& f) -> TButton& { return *f.AnulujButton; },
                [](TPodajZadanaForm& f) -> TButton& { return *f.ZastosujButton; }, seen);
            const double confirmed = dialog.ConfirmTarget(125);
            app_.ProcessMessages();
            test::ExpectWayOut(way, t, seen, nested_.Messages.size(), confirmed, 125, 126);
        }
    }
}

}  // namespace
}  // namespace qmx
