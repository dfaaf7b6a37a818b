// The operations that act on other pages' controls: level bars, the
// readout page's alignment chart, head tilt and check boxes, the rotary
// state field and the dynamic page's vibrometer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/series-types/series_arrow.h"
#include "charts/engine/series-types/series_line.h"
#include "charts/engine/series-types/series_shape.h"
#include "core/controls/display_controls.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "modes/service/service_tables_controls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

class OtherPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        form = std::make_unique<TForm>(nullptr);
        for (int i = 0; i < kMainPageCount; ++i) {
            auto* p = new TPanel(form.get());
            p->SetParent(form.get());
            pages.push_back(p);
        }
        Make();
    }
    void Make() {
        TOtherPagesContext c;
        c.Owner = form.get();
        c.Page = [this](int page) -> TWinControl* { return pages[page]; };
        c.MakeChart = [this](TWinControl& parent, const char* name) {
            auto* chart = new TChart(form.get());
            chart->SetName(name);
            chart->SetParent(&parent);
            return chart;
        };
        c.WyslijRamke = [this](int g, int cmd, int p1, int p2) { sent.push_back({g, cmd, p1 & 0xFFFF, p2 & 0xFFFF}); };
        c.Text = [this](const std::string& key) {
            looked.push_back(key);
            return "text of " + key;
        };
        c.BeamScales = [this] { return scales; };
        other = std::make_unique<TServiceOtherPages>(std::move(c));
    }

    std::unique_ptr<TForm> form;
    std::vector<TWinControl*> pages;
    std::unique_ptr<TServiceOtherPages> other;
    std::vector<TServiceFrame> sent;
    std::vector<std::string> looked;
    std::pair<double, double> scales{1, 1};
};

// The level bars are the pages' own: each takes the head's limits, also
// one its page made after this object (the positioning and FFT pages come
// later); a page not made yet is passed by.
TEST_F(OtherPagesTest, LevelBarsTakeTheHeadsLimits) {
    auto makeBar = [this](int page, const char* name) {
        return MakeControl<TGradientProgressBar>(form.get(), pages[page], name, 16, 300, 200, 16);
    };
    other->ApplyIndicatorLimits(10, 20);  // no page made yet
    std::vector<TGradientProgressBar*> made = {makeBar(pgReadout, "LinioweWyswietlaczPoziomGradientProgressBar"),
                                               makeBar(pgReadout, "LinioweKomunikatGradientProgressBar"),
                                               makeBar(pgFFT, "FFTWyswietlaczPoziomGradientProgressBar")};
    // Max first: a range above the old maximum comes through whole.
    other->ApplyIndicatorLimits(150, 200);
    for (TGradientProgressBar* bar : made) {
        EXPECT_EQ(bar->GetMax(), 200) << bar->GetName();
        EXPECT_EQ(bar->GetMin(), 150) << bar->GetName();
    }
    EXPECT_EQ(form->FindComponent("PozycjonowanieWyswietlaczMierzonaPoziomGradientProgressBar"), nullptr);
    TGradientProgressBar* positioning =
        makeBar(pgPositioning, "PozycjonowanieWyswietlaczMierzonaPoziomGradientProgressBar");
    other->ApplyIndicatorLimits(30, 220);
    made.push_back(positioning);
    for (TGradientProgressBar* bar : made) {
        EXPECT_EQ(bar->GetMax(), 220) << bar->GetName();
        EXPECT_EQ(bar->GetMin(), 30) << bar->GetName();
    }
}

// The worked example: the blue spot (200, 10) outside -100..100 points its
// arrow at (75, 3.75); the red one at half the limit; the colours by power.
TEST_F(OtherPagesTest, AlignmentChartDrawsSpotsLinesAndArrows) {
    TChart& chart = *other->LiniowePomiarXYChart;
    EXPECT_EQ(chart.BottomAxis().GetMinimum(), -100);
    EXPECT_EQ(chart.LeftAxis().GetMaximum(), 100);
    TBeamReadings r;
    r.AverageA = 200, r.AverageB = 10, r.ReadingX = 0, r.ReadingY = 0, r.PowerX = 11, r.PowerY = 10;
    other->UpdateAlignmentChart(r);
    TPointSeries& blue = *other->LinioweJustowanieBluePointSeries;
    ASSERT_EQ(blue.XValues().Count(), 1);
    EXPECT_EQ(blue.XValues()[0], 200);
    EXPECT_EQ(blue.YValues()[0], 10);
    TArrowSeries& arrow = *other->LinioweJustowanieBlueArrowSeries;
    EXPECT_TRUE(arrow.GetActive());
    ASSERT_EQ(arrow.EndXValues().Count(), 1);
    EXPECT_DOUBLE_EQ(arrow.XValues()[0], 0);
    EXPECT_DOUBLE_EQ(arrow.YValues()[0], 0);
    EXPECT_DOUBLE_EQ(arrow.EndXValues()[0], 75);
    EXPECT_DOUBLE_EQ(arrow.EndYValues()[0], 3.75);
    TArrowSeries& redArrow = *other->LinioweJustowanieRedArrowSeries;
    EXPECT_DOUBLE_EQ(redArrow.EndXValues()[0], 50);
    EXPECT_DOUBLE_EQ(redArrow.EndYValues()[0], 2.5);
    TChartShape& h = *other->LinioweJustowanieHorizontalBlueLineChartShape;
    EXPECT_EQ(h.GetX0(), -100);
    EXPECT_EQ(h.GetX1(), 100);
    EXPECT_EQ(h.GetY0(), 10);
    TChartShape& v = *other->LinioweJustowanieVerticalBlueLineChartShape;
    EXPECT_EQ(v.GetX0(), 200);
    EXPECT_EQ(v.GetY0(), -100);
    EXPECT_EQ(v.GetY1(), 100);
    EXPECT_EQ(blue.GetSeriesColor(), clBlue);
    EXPECT_EQ(h.GetSeriesColor(), clBlue);
    EXPECT_EQ(arrow.GetSeriesColor(), clBlue);
    EXPECT_EQ(other->LinioweJustowanieRedPointSeries->GetSeriesColor(), clRed);  // power 10
    r.PowerX = 10, r.PowerY = 11;
    other->UpdateAlignmentChart(r);
    EXPECT_EQ(blue.GetSeriesColor(), clRed);
    EXPECT_EQ(other->LinioweJustowanieRedPointSeries->GetSeriesColor(), clGreen);
    EXPECT_EQ(blue.XValues().Count(), 1);  // the one point moves

    // Inside the ranges the arrows go; without a scale both spots sit at
    // the origin.
    r.AverageA = 50, r.AverageB = -50;
    other->UpdateAlignmentChart(r);
    EXPECT_FALSE(arrow.GetActive());
    scales = {0, 2};
    r.AverageA = 900;
    other->UpdateAlignmentChart(r);
    EXPECT_EQ(blue.XValues()[0], 0);
    EXPECT_EQ(other->LinioweJustowanieRedPointSeries->YValues()[0], 0);
    EXPECT_FALSE(arrow.GetActive());
}

// Nothing but finite numbers reaches the chart, whatever its axes.
TEST_F(OtherPagesTest, AlignmentChartNeverGetsNaN) {
    TChart& chart = *other->LiniowePomiarXYChart;
    chart.BottomAxis().SetMinimum(10);
    chart.BottomAxis().SetMaximum(10);  // zero width
    TBeamReadings r;
    r.AverageA = 0, r.AverageB = 0;
    for (auto s : {std::pair<double, double>{1, 1}, {1e-320, 1e-320}}) {
        scales = s;
        other->UpdateAlignmentChart(r);
        r.AverageA = 2000000000;
        other->UpdateAlignmentChart(r);
        for (TChartSeries* series : {static_cast<TChartSeries*>(other->LinioweJustowanieBluePointSeries),
                                     static_cast<TChartSeries*>(other->LinioweJustowanieRedPointSeries)})
            for (int i = 0; i < series->XValues().Count(); ++i) {
                EXPECT_TRUE(std::isfinite(series->XValues()[i]));
                EXPECT_TRUE(std::isfinite(series->YValues()[i]));
            }
        EXPECT_FALSE(other->LinioweJustowanieBlueArrowSeries->GetActive());
        EXPECT_EQ(other->LinioweJustowanieBlueArrowSeries->EndXValues().Count(), 0);
    }
}

TEST_F(OtherPagesTest, HeadTiltAndCheckBoxes) {
    other->ShowHeadTilt(1.25, -3.04);
    EXPECT_EQ(other->LinioweObrotWartoscLabel->GetCaption(), "1.3 \u00B0");
    EXPECT_EQ(other->LinioweNachylenieWartoscLabel->GetCaption(), "-3.0 \u00B0");

    struct TCase {
        bool enable, beam, xyz, xyEnabled, xyzEnabled;
    };
    const TCase cases[] = {{true, true, true, true, true},
                           {true, true, false, true, false},
                           {true, false, true, false, true},
                           {false, true, true, false, false}};
    for (const TCase& c : cases) {
        other->LiniowePomiarXYCheckBox->SetChecked(true);
        other->LiniowePomiarXYZCheckBox->SetChecked(true);
        other->ResetAlignmentCheckBoxes(c.enable, c.beam, c.xyz);
        EXPECT_FALSE(other->LiniowePomiarXYCheckBox->GetChecked());
        EXPECT_FALSE(other->LiniowePomiarXYZCheckBox->GetChecked());
        EXPECT_EQ(other->LiniowePomiarXYCheckBox->GetEnabled(), c.xyEnabled);
        EXPECT_EQ(other->LiniowePomiarXYZCheckBox->GetEnabled(), c.xyzEnabled);
    }
}

// State 3 empties the field; the error code is kept and its text looked up
// only when it changes, never shown.
TEST_F(OtherPagesTest, RotaryStateField) {
    other->ShowRotaryState(18, 0);
    EXPECT_EQ(other->RotaryStatusPolaczeniaLabeledEdit->GetText(), "ready");
    other->ShowRotaryState(3, 0);
    EXPECT_EQ(other->RotaryStatusPolaczeniaLabeledEdit->GetText(), "");
    EXPECT_TRUE(looked.empty());
    other->ShowRotaryState(4, 7);
    other->ShowRotaryState(4, 7);
    EXPECT_EQ(other->RotaryStatusPolaczeniaLabeledEdit->GetText(), "busy");
    EXPECT_EQ(other->RotaryErrorCode(), 7);
    EXPECT_EQ(looked, std::vector<std::string>{"RotaryErrorCode7"});
    EXPECT_EQ(other->RotaryErrorText(), "text of RotaryErrorCode7");
}

// The main menu shows the head's serial number as the unsigned number it is.
TEST_F(OtherPagesTest, MenuShowsTheHeadSerialUnsigned) {
    const std::pair<uint32_t, const char*> cases[] = {{0, "0"},
                                                      {123456, "123456"},
                                                      {0x7FFFFFFF, "2147483647"},
                                                      {0xDEADC0DE, "3735929054"},
                                                      {0xFFFFFFFF, "4294967295"}};
    for (const auto& [serial, shown] : cases) {
        other->ShowMenuSerial(static_cast<int32_t>(serial));
        EXPECT_EQ(other->MenuWersjaSNSystemLabel->GetCaption(), shown) << serial;
    }
}

TEST_F(OtherPagesTest, VibrometerSettings) {
    TComboBox& range = *other->WibrometrComboBox;
    EXPECT_EQ(range.Items().Count(), 16);
    EXPECT_EQ(range.GetItemIndex(), 2);  // 25 MHz
    EXPECT_EQ(range.Items()[2], "25 MHz");
    range.SetItemIndex(15);
    range.OnChange(range);
    range.SetItemIndex(-1);
    range.OnChange(range);
    other->WibrometrMartwyCzasSpinEdit->SetValue(-30000);
    other->WibrometrMartwyCzasSpinEdit->DoExit();
    other->WibrometrProgSpinEdit->SetValue(5000);  // limited to 1000
    other->WibrometrProgSpinEdit->DoExit();
    EXPECT_EQ(sent, (std::vector<TServiceFrame>{{0xB0, 183, 15}, {0xB0, 184, 65536 - 30000}, {0xB0, 185, 1000}}));
}

// The dynamic page's vibrometer group is hidden and none of its display
// choices shows it: the stand-ins built for it are not seen on the page.
TEST_F(OtherPagesTest, VibrometerStandInsAreHidden) {
    for (TControl* c : std::initializer_list<TControl*>{other->WibrometrComboBox, other->WibrometrMartwyCzasSpinEdit,
                                                        other->WibrometrProgSpinEdit}) {
        EXPECT_EQ(c->GetParent(), pages[pgDynamic]) << c->GetName();
        EXPECT_FALSE(c->GetVisible()) << c->GetName();
    }
}

// A page that brings its own controls keeps them.
TEST_F(OtherPagesTest, KeepsThePagesOwnControls) {
    other.reset();  // before the window that owns its controls
    form = std::make_unique<TForm>(nullptr);
    pages.clear();
    for (int i = 0; i < kMainPageCount; ++i) {
        auto* p = new TPanel(form.get());
        p->SetParent(form.get());
        pages.push_back(p);
    }
    auto* own = MakeControl<TEdit>(form.get(), pages[pgPositioning], "RotaryStatusPolaczeniaLabeledEdit", 0, 0, 10, 10);
    auto* combo = MakeControl<TComboBox>(form.get(), pages[pgDynamic], "WibrometrComboBox", 0, 0, 10, 10);
    Make();
    EXPECT_EQ(other->RotaryStatusPolaczeniaLabeledEdit, own);
    EXPECT_EQ(other->WibrometrComboBox, combo);
}

}  // namespace
}  // namespace qmx
