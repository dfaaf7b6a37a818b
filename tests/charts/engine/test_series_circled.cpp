// The circled series base: the circle fitted into the chart rectangle, the
// settings shared by the series of a chart, and the chart's 3D options held
// while a circled series is active in it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "engine_test_chart.h"
#include "platform/controls/forms.h"
#include "series_test_chart.h"
#include "test_util/gui_test_env.h"

namespace qmx::test {

// A circled series type that turns the view as a pie does while it holds
// the chart's options.
class TTestCircled : public TCircledSeries {
    QMX_DECLARE_CLASS(TTestCircled)
public:
    explicit TTestCircled(TComponent* owner = nullptr) : TCircledSeries(owner) {}
    double Ratio() const { return ScreenRatio(); }
    // Both values differ from those the CircledOnChart fixture sets (orthogonal on, elevation
    // 345), so a chart turned by this series can be told from an untouched one. Without a chart
    // panel there are no options to change, hence the null check.
    void Apply3DViewDefaults() override {
        if (auto* panel = ChartPanelOf()) {
            panel->View3DOptions().SetOrthogonal(false);
            panel->View3DOptions().SetElevationF(315);
        }
    }
};

// Adds nothing but a class of its own one step below TTestCircled, which the sharing test needs to
// see settings pass from a derived class to its base and not back.
class TTestCircledDerived : public TTestCircled {
    QMX_DECLARE_CLASS(TTestCircledDerived)
public:
    using TTestCircled::TTestCircled;
};

// clang-format off
QMX_BEGIN_CLASS(TTestCircled, TCircledSeries)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TTestCircledDerived, TTestCircled)
QMX_END_CLASS()
// clang-format on

namespace {

TEST(CircledSeries, RotationAngleIsStoredModulo360) {
    struct Case {
        int in, stored;
    };
    // Full turns drop out and the sign stays, as with the remainder operator: 725 = 2 * 360 + 5 is
    // stored as 5, while -30 is not turned into 330.
    for (const Case c : {Case{370, 10}, Case{360, 0}, Case{725, 5}, Case{90, 90}, Case{-30, -30}}) {
        TTestCircled s;
        s.SetRotationAngle(c.in);
        EXPECT_EQ(s.GetRotationAngle(), c.stored) << c.in;
        EXPECT_DOUBLE_EQ(s.RotationRadians(), c.stored * std::numbers::pi / 180) << c.in;
    }
}

TEST(CircledSeries, ConstructionNamesTheAngleListAndShowsEveryPoint) {
    TTestCircled s;
    EXPECT_EQ(s.XValues().GetName(), "Angle");
    EXPECT_FALSE(s.SearchVisibleRange);
    EXPECT_FALSE(s.UsesAxes());
    EXPECT_EQ(s.Shadow().GetColor(), 0xA0A0A0);
    EXPECT_EQ(s.Emboss().GetColor(), 0xA0A0A0);
    EXPECT_EQ(s.Shadow().GetSize(), 3);
}

// The circle of one pass over a chart rectangle.
TEST(CircledSeries, TheCircleFitsTheChartRectangle) {
    struct Case {
        const char* what;
        TRect plot;
        int customX, customY;
        bool circled;
        TRect circle;
        int xRadius, yRadius, width, height, cx, cy;
    };
    // Custom radii of 0 leave the circle to the rectangle. An odd side loses its last pixel, so
    // 101 gives a radius of exactly 50; a side under 4 grows to 4 from its left or top edge, so
    // 10..12 becomes 10..14. Custom radii are laid around the centre: 100 - 30 = 70 and 100 + 30 =
    // 130. They are limited to 32767 with the sign kept, so the negative one puts Top below
    // Bottom. Circled takes half the shorter side for both radii: 50 for 200 x 100.
    const Case cases[] = {
        {"even", {100, 50, 600, 450}, 0, 0, false, {100, 50, 600, 450}, 250, 200, 500, 400, 350, 250},
        {"odd width one pixel narrower", {0, 0, 101, 50}, 0, 0, false, {0, 0, 100, 50}, 50, 25, 100, 50, 50, 25},
        {"odd height one pixel lower", {0, 0, 100, 51}, 0, 0, false, {0, 0, 100, 50}, 50, 25, 100, 50, 50, 25},
        {"smaller than 4 x 4", {10, 10, 12, 11}, 0, 0, false, {10, 10, 14, 14}, 2, 2, 4, 4, 12, 12},
        {"empty rectangle", {10, 10, 10, 10}, 0, 0, false, {10, 10, 14, 14}, 2, 2, 4, 4, 12, 12},
        {"custom radii", {0, 0, 200, 100}, 30, 20, false, {70, 30, 130, 70}, 30, 20, 60, 40, 100, 50},
        {"custom radii past the screen",
         {0, 0, 200, 100},
         2147483647,
         -2147483647,
         false,
         {100 - 32767, 50 + 32767, 100 + 32767, 50 - 32767},
         32767,
         -32767,
         65534,
         -65534,
         100,
         50},
        {"circled: wide", {0, 0, 200, 100}, 0, 0, true, {50, 0, 150, 100}, 50, 50, 100, 100, 100, 50},
        {"circled: tall", {0, 0, 100, 300}, 0, 0, true, {0, 100, 100, 200}, 50, 50, 100, 100, 50, 150},
    };
    for (const Case& c : cases) {
        TSeriesTestChart chart;
        chart.Plot = c.plot;
        TTestCircled s;
        s.SetParentChart(&chart);
        // Circled first: it resets the custom radii.
        s.SetCircled(c.circled);
        s.SetCustomXRadius(c.customX);
        s.SetCustomYRadius(c.customY);
        s.FireBeforeDrawValues();
        EXPECT_EQ(s.CircleRect(), c.circle) << c.what;
        EXPECT_EQ(s.XRadius(), c.xRadius) << c.what;
        EXPECT_EQ(s.YRadius(), c.yRadius) << c.what;
        EXPECT_EQ(s.CircleWidth(), c.width) << c.what;
        EXPECT_EQ(s.CircleHeight(), c.height) << c.what;
        EXPECT_EQ(s.CircleXCenter(), c.cx) << c.what;
        EXPECT_EQ(s.CircleYCenter(), c.cy) << c.what;
        // The series is detached while both locals are alive, so that neither destructor meets a
        // link to the other.
        s.SetParentChart(nullptr);
    }
}

TEST(CircledSeries, AnglesRunCounterClockwiseFromTheRightAndTurnWithTheRotation) {
    TSeriesTestChart chart;
    chart.Plot = TRect{0, 0, 200, 200};
    TTestCircled s;
    s.SetParentChart(&chart);
    s.FireBeforeDrawValues();
    const double pi = std::numbers::pi;
    // The centre is (100, 100) and screen Y grows downwards, so a counter-clockwise quarter turn
    // leads up to Y = 100 - 100 = 0.
    EXPECT_EQ(s.AngleToPoint(0, 100, 100), (TPoint{200, 100}));
    EXPECT_EQ(s.AngleToPoint(pi / 2, 100, 100), (TPoint{100, 0}));
    EXPECT_EQ(s.AngleToPoint(pi, 100, 50), (TPoint{0, 100}));
    s.SetRotationAngle(90);
    EXPECT_EQ(s.AngleToPoint(0, 100, 100), (TPoint{100, 0}));
    s.SetRotationAngle(0);
    // Radii far beyond the screen saturate instead of overflowing.
    const TPoint far = s.AngleToPoint(pi / 4, 1e300, 1e300);
    // X stops at 32767 itself rather than at 100 + 32767, whereas Y is the centre less the limit,
    // 100 - 32767 = -32667, which still lies in the range.
    EXPECT_EQ(far.X, 32767);
    EXPECT_EQ(far.Y, 100 - 32767);
    s.SetParentChart(nullptr);
}

// A setter passes its value on to the chart's series whose class is the setter's own class or one
// of its ancestors. So a reaches b but not d, while d reaches both a and b.
TEST(CircledSeries, CircledAndCustomRadiiAreSharedByTheSeriesOfTheChartsClassesOnly) {
    TSeriesTestChart chart;
    TTestCircled a, b;
    TTestCircledDerived d;
    for (TCircledSeries* s :
         {static_cast<TCircledSeries*>(&a), static_cast<TCircledSeries*>(&b), static_cast<TCircledSeries*>(&d)})
        s->SetParentChart(&chart);
    a.SetCustomXRadius(40);
    EXPECT_EQ(b.GetCustomXRadius(), 40);
    // The derived class is not one of a's ancestors.
    EXPECT_EQ(d.GetCustomXRadius(), 0);
    d.SetCustomYRadius(25);
    EXPECT_EQ(a.GetCustomYRadius(), 25);
    EXPECT_EQ(b.GetCustomYRadius(), 25);

    // Circled resets the custom radii of every such series, except of one
    // being read from a stream.
    b.SetLoading(true);
    d.SetCircled(true);
    EXPECT_TRUE(a.GetCircled());
    EXPECT_TRUE(b.GetCircled());
    EXPECT_EQ(a.GetCustomXRadius(), 0);
    EXPECT_EQ(a.GetCustomYRadius(), 0);
    // b holds 40 from a and 25 from d. Loading spares only the radii, as Circled itself has
    // arrived, so radii read from a stream before Circled are not wiped.
    EXPECT_EQ(b.GetCustomXRadius(), 40);
    EXPECT_EQ(b.GetCustomYRadius(), 25);
    EXPECT_EQ(d.GetCustomYRadius(), 0);
    b.SetLoading(false);
    for (TCircledSeries* s :
         {static_cast<TCircledSeries*>(&a), static_cast<TCircledSeries*>(&b), static_cast<TCircledSeries*>(&d)})
        s->SetParentChart(nullptr);
}

TEST(CircledSeries, AssignCopiesTheCircleSettings) {
    TTestCircled a, b;
    a.SetCircled(true);
    a.SetRotationAngle(45);
    a.SetCustomXRadius(7);
    a.SetCustomYRadius(8);
    a.SetCircleBackColor(0x123456);
    a.Shadow().SetSize(9);
    b.Assign(a);
    EXPECT_TRUE(b.GetCircled());
    EXPECT_EQ(b.GetRotationAngle(), 45);
    EXPECT_DOUBLE_EQ(b.RotationRadians(), std::numbers::pi / 4);
    EXPECT_EQ(b.GetCustomXRadius(), 7);
    EXPECT_EQ(b.GetCustomYRadius(), 8);
    EXPECT_EQ(b.GetCircleBackColor(), 0x123456);
    EXPECT_EQ(b.Shadow().GetSize(), 9);
}

// The chart starts with a view that differs from the one TTestCircled applies in both options, and
// OptionsAsBefore wants both back, so a restore of just one of them fails the tests.
struct CircledOnChart : EngineChartFixture {
    void SetUp() override {
        MakeChart(true);
        chart->View3DOptions().SetOrthogonal(true);
        chart->View3DOptions().SetElevationF(345);
    }
    bool OptionsAsBefore() const {
        return chart->View3DOptions().GetOrthogonal() && chart->View3DOptions().Elevation() == 345;
    }
};

TEST_F(CircledOnChart, TheChartGetsItsOptionsBackOnRemovalDeactivationAndDestruction) {
    auto* s = new TTestCircled;
    chart->AttachSeries(*s);
    ASSERT_NE(s->Saved3DOptions(), nullptr);
    EXPECT_FALSE(chart->View3DOptions().GetOrthogonal());

    // Removal.
    s->SetParentChart(nullptr);
    EXPECT_TRUE(OptionsAsBefore());
    EXPECT_EQ(s->Saved3DOptions(), nullptr);

    // Deactivation, and activation again.
    chart->AttachSeries(*s);
    EXPECT_FALSE(OptionsAsBefore());
    s->SetActive(false);
    EXPECT_TRUE(OptionsAsBefore());
    EXPECT_EQ(s->Saved3DOptions(), nullptr);
    s->SetActive(true);
    EXPECT_FALSE(OptionsAsBefore());

    // A second series finds the options taken already and keeps its copy of
    // the turned view; the first one gives back the options it found.
    delete s;
    // Deleting an attached, active series has to give the options back as well, since no detach or
    // deactivation comes before it.
    EXPECT_TRUE(OptionsAsBefore());
}

TEST_F(CircledOnChart, AnInactiveSeriesHoldsNothingAndAChartGoingFirstIsNotWrittenTo) {
    auto* s = new TTestCircled;
    s->SetActive(false);
    chart->AttachSeries(*s);
    EXPECT_EQ(s->Saved3DOptions(), nullptr);
    EXPECT_TRUE(OptionsAsBefore());
    auto* t = new TTestCircled;
    chart->AttachSeries(*t);
    // There has to be a saved copy at this point: otherwise the chart's end below would not try
    // the case of a series with options to return and a chart already going.
    ASSERT_NE(t->Saved3DOptions(), nullptr);
    // The chart frees both series while it goes.
    chart.reset();
}

TEST_F(CircledOnChart, TheBackColourFollowsTheChartUnlessOneIsSet) {
    auto* s = new TTestCircled;
    chart->AttachSeries(*s);
    chart->SetColor(0x00AA00);
    // With no colour set the series takes the chart's, yet HasBackColor stays false, because it
    // reports only a colour of its own.
    EXPECT_EQ(s->EffectiveBackColor(), 0x00AA00);
    EXPECT_FALSE(s->HasBackColor());
    chart->PrintingActive = true;
    EXPECT_EQ(s->EffectiveBackColor(), clWhite);
    chart->PrintingActive = false;
    s->SetCircleBackColor(clNone);
    // clNone counts as a set value here: it is returned as it stands and hides the chart's colour,
    // but it is not a colour to paint, so HasBackColor is still false.
    EXPECT_EQ(s->EffectiveBackColor(), clNone);
    EXPECT_FALSE(s->HasBackColor());
    s->SetCircleBackColor(0x0000FF);
    EXPECT_EQ(s->EffectiveBackColor(), 0x0000FF);
    EXPECT_TRUE(s->HasBackColor());
    TColor back = clDefault;
    TBrushStyle style = bsSolid;
    s->PrepareLegendCanvas(0, back, style);
    EXPECT_EQ(back, 0x0000FF);
}

TEST(CircledSeriesChart, TheBackWallGivesTheBackColourWhenItIsNotTransparent) {
    EnsureGuiSession();
    TChart chart(nullptr);
    auto* s = new TTestCircled;
    chart.AttachSeries(*s);
    chart.SetColor(0x00AA00);
    chart.BackWall().SetTransparent(false);
    chart.BackWall().SetColor(0x345678);
    EXPECT_EQ(s->EffectiveBackColor(), 0x345678);
    chart.BackWall().SetTransparent(true);
    EXPECT_EQ(s->EffectiveBackColor(), 0x00AA00);
}

TEST_F(CircledOnChart, CircledIsRoundOnTheScreenOfTheApplication) {
    // The chart of a form of the application reads the off-screen screen's
    // size; its pixels are square, so the circle is round.
    TApplication app;
    auto owned = std::make_unique<TEngineTestChart>(&app, &lib);
    // At 700 x 300 a circle fitted without Circled would be far wider than high, so equal radii
    // cannot come about by chance.
    owned->SetBounds(0, 0, 700, 300);
    owned->SetView3D(false);
    auto* s = new TTestCircled;
    owned->AttachSeries(*s);
    s->AddPointXY(0, 1);
    s->SetCircled(true);
    owned->DrawRecorded();
    s->FireBeforeDrawValues();
    EXPECT_EQ(s->CircleWidth(), s->CircleHeight());
    EXPECT_EQ(s->XRadius(), s->YRadius());
    // The smallest circle, 4 x 4, is round as well; this bound rules out passing on an empty
    // rectangle.
    EXPECT_GT(s->XRadius(), 50);
    ASSERT_GT(app.Screen().Height(), 0);
    EXPECT_DOUBLE_EQ(s->Ratio(), static_cast<double>(app.Screen().Width()) / app.Screen().Height());
    // Outside any application there is no screen to read.
    auto* loose = new TTestCircled;
    chart->AttachSeries(*loose);
    EXPECT_EQ(loose->Ratio(), 0);
    owned.reset();
}

TEST_F(CircledOnChart, MarksLeaveRoomAndTheOtherSeriesTakeTheMarkedCircle) {
    chart->SetView3D(false);
    auto* plain = new TTestCircled;
    auto* marked = new TTestCircled;
    chart->AttachSeries(*plain);
    chart->AttachSeries(*marked);
    plain->AddPointXY(0, 1);
    marked->AddPointXY(0, 1);
    chart->DrawRecorded();
    plain->FireBeforeDrawValues();
    const TRect whole = plain->CircleRect();
    marked->Marks().SetVisible(true);
    // plain has to come first: marked has not yet computed its circle with the marks on, so plain
    // must have it computed to end up with the same one.
    plain->FireBeforeDrawValues();
    marked->FireBeforeDrawValues();
    const TRect shrunk = marked->CircleRect();
    EXPECT_GT(shrunk.Left, whole.Left);
    EXPECT_GT(shrunk.Top, whole.Top);
    EXPECT_LT(shrunk.Right, whole.Right);
    // The series before the marked one computed the marked circle first.
    EXPECT_EQ(plain->CircleRect(), shrunk);
    // Without room for the marks the circle is the whole rectangle again.
    marked->ShrinkForMarks = false;
    // The marks are still visible, so it is the flag alone that brings the full circle back.
    marked->FireBeforeDrawValues();
    EXPECT_EQ(marked->CircleRect(), whole);
}

}  // namespace
}  // namespace qmx::test
