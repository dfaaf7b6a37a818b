// The measurement pages' dialogs left while a number field holds a taken
// number, a lone minus or nothing, by every way out
// (test_util/refused_close_cases.h), with message boxes that run their own
// event loop as real ones do: the chart's axis range (the velocity chart's
// Y axis, Auto off), the target value of a point and the target points
// (alone and opened from inside another dialog, as Configuration opens it).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/main_state.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/positioning/target_points_form.h"
#include "modes/pages/positioning/target_value_form.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "test_util/refused_close_cases.h"

namespace qmx {
namespace {

using test::TTypedText;
using test::TWayOut;

struct TGuiFirstDialogRefusedClose {
    TGuiFirstDialogRefusedClose() { test::EnsureGuiSession(); }
};

class PageDialogRefusedCloseTest : public ::testing::Test, private TGuiFirstDialogRefusedClose {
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

// The number of points to generate (2 and more; enabled by its choice) left
// by every way out, the dialog alone and opened from inside another modal
// dialog. The run's list changes only through Apply, which takes the table:
// a number typed and never computed leaves it as it was; a way that drops
// leaves the list and the start point shown alone.
TEST_F(PageDialogRefusedCloseTest, TargetPoints) {
    const std::vector<double> planned{0, 25, 50};
    TPunkt targets;
    std::vector<double> startShown;
    std::string lastFile;
    TTargetPointsContext c{app_, language_, fields_, nested_, targets};
    c.Units = [this] { return units_; };
    c.RotaryMode = [] { return false; };
    c.PictureName = [] { return std::string("liniowe"); };
    c.LoadPicture = [](TImage&, const std::string&) {};
    c.SetStartPointShown = [&startShown](double v) { startShown.push_back(v); };
    c.LastPointsFile = &lastFile;
    TTargetPointsDialog dialog(c);
    const auto values = [&targets] {
        std::vector<double> v;
        for (const TPunktItem& p : targets) v.push_back(p.Dystans);
        return v;
    };
    const TTypedText texts[] = {{"8", true}, {"1", false}, {"-", false}, {"", false}};
    for (bool nested : {false, true}) {
        for (TWayOut way : test::kWaysOut) {
            for (const TTypedText& t : texts) {
                SCOPED_TRACE(std::string(nested ? "nested, " : "") + test::WayName(way) + " over \"" + t.Typed + "\"");
                nested_.Messages.clear();
                targets.Clear();
                for (double d : planned) targets.Add().Dystans = d;
                startShown.clear();
                test::TWayOutSeen seen;
                test::LeaveDialog<TPunktyForm>(
                    app_, way, t.Typed,
                    [](TPunktyForm& f) -> TCustomEdit& { return *f.ParametryLiczbaPunktowRealSpinEdit; },
                    [](TPunktyForm& f) -> TButton& { return *f.AnulujButton; },
                    [](TPunktyForm& f) -> TButton& { return *f.ZastosujButton; }, seen,
                    [](TPunktyForm& f) { f.ParametryLiczbaPunktowRadioButton->UserClick(); });
                bool shown = false;
                if (nested) {
                    // The outer dialog stays up under the target points and
                    // closes once they are done.
                    TForm outer(&app_);
                    outer.SetCaption("Configuration");
                    app_.Dispatcher().Post([&] {
                        shown = dialog.ShowTargetPoints();
                        outer.SetModalResult(mrOk);
                    });
                    outer.ShowModal();
                } else {
                    shown = dialog.ShowTargetPoints();
                }
                app_.ProcessMessages();
                EXPECT_TRUE(shown);
                EXPECT_FALSE(seen.FreedTooEarly) << "freed while its own code ran";
                EXPECT_EQ(values(), planned) << "the typed number reaches the list only through Compute";
                const bool dropping = way == TWayOut::Esc || way == TWayOut::CloseBox || way == TWayOut::CancelClick;
                if (dropping) {
                    EXPECT_EQ(nested_.Messages.size(), 0u) << "what was typed is dropped unjudged";
                    EXPECT_FALSE(seen.StayedUp);
                    EXPECT_TRUE(startShown.empty());
                } else if (way == TWayOut::Enter) {
                    // No default button: Enter closes nothing; a refused text
                    // is refused in place and stays as typed.
                    EXPECT_TRUE(seen.StayedUp);
                    EXPECT_EQ(nested_.Messages.size(), t.Taken ? 0u : 1u);
                    if (!t.Taken) EXPECT_EQ(seen.TextLeft, t.Typed) << "the text as typed";
                    EXPECT_TRUE(startShown.empty());
                } else if (t.Taken) {
                    EXPECT_EQ(nested_.Messages.size(), 0u);
                    EXPECT_FALSE(seen.StayedUp);
                    EXPECT_EQ(startShown, std::vector<double>{0});
                } else {
                    EXPECT_EQ(nested_.Messages.size(), 1u) << "refused as the click takes the focus";
                }
            }
        }
    }
}

}  // namespace
}  // namespace qmx
