// The operations that act on other pages' controls: level bars, the
// readout page's alignment chart, head tilt and check boxes, the rotary
// state field and the dynamic page's vibrometer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "core/controls/display_controls.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "modes/service/service_tables_controls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "test_util/engine_series_edits.h"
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
    // The other pages' controls as those pages make them: the readout
    // page's alignment chart over -100..100 with its spots, lines and
    // arrows, its boxes and labels; the menu's serial label; the positioning
    // page's rotary state field; the dynamic page's hidden vibrometer inputs.
    template <class S>
    S* Series(const char* name) {
        auto* s = new S(form.get());
        s->SetName(name);
        chart->AttachSeries(*s);
        return s;
    }
    void Make() {
        chart = MakeControl<TChart>(form.get(), pages[pgReadout], "LiniowePomiarXYChart", 300, 200, 240, 240);
        for (TChartAxis* axis : {&chart->BottomAxis(), &chart->LeftAxis()}) {
            axis->SetAutomatic(false);
            axis->SetMaximum(100);
            axis->SetMinimum(-100);
        }
        TOtherPagesContext c;
        TAlignmentControls& a = c.Alignment;
        a.Chart = chart;
        a.HorizontalBlueLine = Series<TChartShape>("LinioweJustowanieHorizontalBlueLineChartShape");
        a.VerticalBlueLine = Series<TChartShape>("LinioweJustowanieVerticalBlueLineChartShape");
        a.HorizontalRedLine = Series<TChartShape>("LinioweJustowanieHorizontalRedLineChartShape");
        a.VerticalRedLine = Series<TChartShape>("LinioweJustowanieVerticalRedLineChartShape");
        a.RedPoint = Series<TPointSeries>("LinioweJustowanieRedPointSeries");
        a.BluePoint = Series<TPointSeries>("LinioweJustowanieBluePointSeries");
        a.RedArrow = Series<TArrowSeries>("LinioweJustowanieRedArrowSeries");
        a.BlueArrow = Series<TArrowSeries>("LinioweJustowanieBlueArrowSeries");
        a.XyCheckBox =
            MakeControl<TCheckBox>(form.get(), pages[pgReadout], "LiniowePomiarXYCheckBox", 16, 200, 140, 20);
        a.XyzCheckBox =
            MakeControl<TCheckBox>(form.get(), pages[pgReadout], "LiniowePomiarXYZCheckBox", 16, 224, 140, 20);
        a.TiltLabel =
            MakeControl<TLabel>(form.get(), pages[pgReadout], "LinioweNachylenieWartoscLabel", 160, 228, 120, 16);
        a.RotationLabel =
            MakeControl<TLabel>(form.get(), pages[pgReadout], "LinioweObrotWartoscLabel", 160, 248, 120, 16);
        alignment = a;
        serialLabel = MakeControl<TLabel>(form.get(), pages[pgMenu], "MenuWersjaSNSystemLabel", 320, 480, 120, 16);
        c.MenuSerialLabel = serialLabel;
        c.LevelBars = [this] { return levelBars; };
        c.RotaryStateField = [this] { return rotaryField; };
        c.WyslijRamke = [this](int g, int cmd, int p1, int p2) { sent.push_back({g, cmd, p1 & 0xFFFF, p2 & 0xFFFF}); };
        c.Text = [this](const std::string& key) {
            looked.push_back(key);
            return "text of " + key;
        };
        c.BeamScales = [this] { return scales; };
        other = std::make_unique<TServiceOtherPages>(std::move(c));
    }

    // The positioning page's state field, made as that page is.
    TEdit* MakeRotaryField() {
        rotaryField =
            MakeControl<TEdit>(form.get(), pages[pgPositioning], "RotaryStatusPolaczeniaLabeledEdit", 16, 200, 120, 24);
        return rotaryField;
    }

    // The dynamic page's inputs, attached once that page has made them.
    TVibrometerInputs AttachVibrometer() {
        TVibrometerInputs v;
        v.Range = MakeControl<TComboBox>(form.get(), pages[pgDynamic], "WibrometrComboBox", 16, 16, 120, 24);
        v.DeadTime =
            MakeControl<TRealSpinEdit>(form.get(), pages[pgDynamic], "WibrometrMartwyCzasSpinEdit", 16, 48, 120, 24);
        v.Threshold =
            MakeControl<TRealSpinEdit>(form.get(), pages[pgDynamic], "WibrometrProgSpinEdit", 16, 80, 120, 24);
        other->AttachVibrometerInputs(v);
        return v;
    }

    std::unique_ptr<TForm> form;
    std::vector<TWinControl*> pages;
    TChart* chart = nullptr;
    TAlignmentControls alignment;
    TLabel* serialLabel = nullptr;
    TEdit* rotaryField = nullptr;
    std::vector<TGradientProgressBar*> levelBars;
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
        levelBars.push_back(MakeControl<TGradientProgressBar>(form.get(), pages[page], name, 16, 300, 200, 16));
        return levelBars.back();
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
    TChart& chart = *alignment.Chart;
    EXPECT_EQ(chart.BottomAxis().GetMinimum(), -100);
    EXPECT_EQ(chart.LeftAxis().GetMaximum(), 100);
    TBeamReadings r;
    r.AverageA = 200, r.AverageB = 10, r.ReadingX = 0, r.ReadingY = 0, r.PowerX = 11, r.PowerY = 10;
    other->UpdateAlignmentChart(r);
    TPointSeries& blue = *alignment.BluePoint;
    ASSERT_EQ(blue.XValues().Count(), 1);
    EXPECT_EQ(blue.XValues()[0], 200);
    EXPECT_EQ(blue.YValues()[0], 10);
    TArrowSeries& arrow = *alignment.BlueArrow;
    EXPECT_TRUE(arrow.GetActive());
    ASSERT_EQ(arrow.EndXValues().Count(), 1);
    EXPECT_DOUBLE_EQ(arrow.XValues()[0], 0);
    EXPECT_DOUBLE_EQ(arrow.YValues()[0], 0);
    EXPECT_DOUBLE_EQ(arrow.EndXValues()[0], 75);
    EXPECT_DOUBLE_EQ(arrow.EndYValues()[0], 3.75);
    TArrowSeries& redArrow = *alignment.RedArrow;
    EXPECT_DOUBLE_EQ(redArrow.EndXValues()[0], 50);
    EXPECT_DOUBLE_EQ(redArrow.EndYValues()[0], 2.5);
    TChartShape& h = *alignment.HorizontalBlueLine;
    EXPECT_EQ(h.GetX0(), -100);
    EXPECT_EQ(h.GetX1(), 100);
    EXPECT_EQ(h.GetY0(), 10);
    TChartShape& v = *alignment.VerticalBlueLine;
    EXPECT_EQ(v.GetX0(), 200);
    EXPECT_EQ(v.GetY0(), -100);
    EXPECT_EQ(v.GetY1(), 100);
    EXPECT_EQ(blue.GetSeriesColor(), clBlue);
    EXPECT_EQ(h.GetSeriesColor(), clBlue);
    EXPECT_EQ(arrow.GetSeriesColor(), clBlue);
    EXPECT_EQ(alignment.RedPoint->GetSeriesColor(), clRed);  // power 10
    r.PowerX = 10, r.PowerY = 11;
    other->UpdateAlignmentChart(r);
    EXPECT_EQ(blue.GetSeriesColor(), clRed);
    EXPECT_EQ(alignment.RedPoint->GetSeriesColor(), clGreen);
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
    EXPECT_EQ(alignment.RedPoint->YValues()[0], 0);
    EXPECT_FALSE(arrow.GetActive());
}

// The chart editor on the alignment chart: each series' type changed (a
// point series takes a cross line's two ends, an arrow's tail and tip),
// deleted, cloned and deleted, or changed and changed back; the next
// replies draw into what the chart holds and write no freed series.
TEST_F(OtherPagesTest, AlignmentRepliesDrawIntoWhatTheEditorLeftOnTheChart) {
    // Each series' points after a reply with both arrows shown: a spot one,
    // a cross line as points its two ends, an arrow one (as points its tail
    // and tip).
    const std::vector<std::string> names = {"LinioweJustowanieBluePointSeries",
                                            "LinioweJustowanieRedPointSeries",
                                            "LinioweJustowanieHorizontalBlueLineChartShape",
                                            "LinioweJustowanieVerticalBlueLineChartShape",
                                            "LinioweJustowanieHorizontalRedLineChartShape",
                                            "LinioweJustowanieVerticalRedLineChartShape",
                                            "LinioweJustowanieBlueArrowSeries",
                                            "LinioweJustowanieRedArrowSeries"};
    for (const test::TEngineSeriesEdit& edit : test::EngineSeriesEdits()) {
        SCOPED_TRACE(edit.Name);
        other.reset();
        form.reset();
        pages.clear();
        SetUp();
        TBeamReadings r;
        r.AverageA = 200, r.AverageB = 10, r.PowerX = 11, r.PowerY = 11;
        other->UpdateAlignmentChart(r);
        for (const std::string& name : names) {
            TChartSeries* s = nullptr;
            for (TChartSeries* c : chart->SeriesList())
                if (c->GetName() == name) s = c;
            ASSERT_NE(s, nullptr) << name;
            edit.Apply(s);
        }
        other->UpdateAlignmentChart(r);
        r.AverageA = 300;
        other->UpdateAlignmentChart(r);
        for (const std::string& name : names) {
            TChartSeries* now = nullptr;
            for (TChartSeries* c : chart->SeriesList())
                if (c->GetName() == name) now = c;
            EXPECT_EQ(now == nullptr, edit.Removes) << name;
            if (!now) continue;
            const bool replaced = std::string(edit.Name) == "change type";
            const bool line = name.find("Line") != std::string::npos;
            const bool arrow = name.find("Arrow") != std::string::npos;
            if (replaced) EXPECT_EQ(now->PointCount(), line || arrow ? 2 : 1) << name;
            else if (!line) EXPECT_EQ(now->PointCount(), 1) << name;
        }
    }
}

// Nothing but finite numbers reaches the chart, whatever its axes.
TEST_F(OtherPagesTest, AlignmentChartNeverGetsNaN) {
    TChart& chart = *alignment.Chart;
    chart.BottomAxis().SetMinimum(10);
    chart.BottomAxis().SetMaximum(10);  // zero width
    TBeamReadings r;
    r.AverageA = 0, r.AverageB = 0;
    for (auto s : {std::pair<double, double>{1, 1}, {1e-320, 1e-320}}) {
        scales = s;
        other->UpdateAlignmentChart(r);
        r.AverageA = 2000000000;
        other->UpdateAlignmentChart(r);
        for (TChartSeries* series :
             {static_cast<TChartSeries*>(alignment.BluePoint), static_cast<TChartSeries*>(alignment.RedPoint)})
            for (int i = 0; i < series->XValues().Count(); ++i) {
                EXPECT_TRUE(std::isfinite(series->XValues()[i]));
                EXPECT_TRUE(std::isfinite(series->YValues()[i]));
            }
        EXPECT_FALSE(alignment.BlueArrow->GetActive());
        EXPECT_EQ(alignment.BlueArrow->EndXValues().Count(), 0);
    }
}

TEST_F(OtherPagesTest, HeadTiltAndCheckBoxes) {
    other->ShowHeadTilt(1.25, -3.04);
    EXPECT_EQ(alignment.RotationLabel->GetCaption(), "1.3 \u00B0");
    EXPECT_EQ(alignment.TiltLabel->GetCaption(), "-3.0 \u00B0");

    struct TCase {
        bool enable, beam, xyz, xyEnabled, xyzEnabled;
    };
    const TCase cases[] = {{true, true, true, true, true},
                           {true, true, false, true, false},
                           {true, false, true, false, true},
                           {false, true, true, false, false}};
    for (const TCase& c : cases) {
        alignment.XyCheckBox->SetChecked(true);
        alignment.XyzCheckBox->SetChecked(true);
        other->ResetAlignmentCheckBoxes(c.enable, c.beam, c.xyz);
        EXPECT_FALSE(alignment.XyCheckBox->GetChecked());
        EXPECT_FALSE(alignment.XyzCheckBox->GetChecked());
        EXPECT_EQ(alignment.XyCheckBox->GetEnabled(), c.xyEnabled);
        EXPECT_EQ(alignment.XyzCheckBox->GetEnabled(), c.xyzEnabled);
    }
}

// State 3 empties the field; the error code is kept and its text looked up
// only when it changes, never shown.
TEST_F(OtherPagesTest, RotaryStateField) {
    other->ShowRotaryState(2, 0);  // the positioning page is not made: only the code is kept
    TEdit& field = *MakeRotaryField();
    EXPECT_EQ(field.GetText(), "");
    other->ShowRotaryState(18, 0);
    EXPECT_EQ(field.GetText(), "ready");
    other->ShowRotaryState(3, 0);
    EXPECT_EQ(field.GetText(), "");
    EXPECT_TRUE(looked.empty());
    other->ShowRotaryState(4, 7);
    other->ShowRotaryState(4, 7);
    EXPECT_EQ(field.GetText(), "busy");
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
        EXPECT_EQ(serialLabel->GetCaption(), shown) << serial;
    }
}

TEST_F(OtherPagesTest, VibrometerSettings) {
    const TVibrometerInputs v = AttachVibrometer();
    TComboBox& range = *v.Range;
    EXPECT_EQ(range.Items().Count(), 16);
    EXPECT_EQ(range.GetItemIndex(), 2);  // 25 MHz
    EXPECT_EQ(range.Items()[2], "25 MHz");
    EXPECT_EQ(v.Threshold->GetValue(), 100);
    range.SetItemIndex(15);
    range.OnChange(range);
    range.SetItemIndex(-1);
    range.OnChange(range);
    v.DeadTime->SetValue(-30000);
    v.DeadTime->DoExit();
    v.Threshold->SetValue(5000);  // limited to 1000
    v.Threshold->DoExit();
    EXPECT_EQ(sent, (std::vector<TServiceFrame>{{0xB0, 183, 15}, {0xB0, 184, 65536 - 30000}, {0xB0, 185, 1000}}));
}

// Once this object is gone the inputs it was handed send nothing.
TEST_F(OtherPagesTest, VibrometerInputsLetGoWithThisObject) {
    const TVibrometerInputs v = AttachVibrometer();
    other.reset();
    EXPECT_FALSE(v.Range->OnChange);
    EXPECT_FALSE(v.DeadTime->OnExit);
    EXPECT_FALSE(v.Threshold->OnExit);
}

}  // namespace
}  // namespace qmx
