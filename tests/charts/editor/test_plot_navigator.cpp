/*
 * Exercises the navigator bar: how it shares its width among nine buttons, which hints they show,
 * and how mouse, keyboard and held presses turn into clicks. Most tests use a subclass that counts
 * state updates and chart events instead of acting on them, while an event handler collects the
 * buttons clicked. Time comes from a manual source handed to the application, so repeats happen
 * only when a test advances it. Layout and glyphs are checked on plain bars made inside their
 * tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "charts/canvas/utilities.h"
#include "charts/editor/plot_navigator_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/bitmap.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// Records what reaches the bar from its buttons and its chart.
class TRecordingNavigator : public TCustomPlotNavigator {
public:
    using TCustomPlotNavigator::TCustomPlotNavigator;
    // Only counts, without calling the base, so the enabled states a test sets by hand stay as
    // they are. Calls made while the base class is being constructed do not get here, since the
    // override is not yet in place.
    void UpdateButtonStates() override { ++Updates; }
    void ChartEvent(const TPlotEvent&) override { ++ChartEvents; }
    int Updates = 0;
    int ChartEvents = 0;
};

struct NavigatorTest : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    NavigatorTest() {
        form = new TForm(&app);
        form->SetBounds(0, 0, 400, 200);
        nav = new TRecordingNavigator(form);
        nav->SetParent(form);
        nav->OnButtonClicked = [this](TObject&, TPlotNavigateBtn b) { clicked.push_back(b); };
    }
    // Buttons start disabled and a disabled one takes no click, so tests that click call this
    // first. It does not show hidden buttons.
    void EnableAll() {
        for (int i = 0; i < kPlotNavButtonCount; ++i) nav->Button(static_cast<TPlotNavigateBtn>(i))->SetEnabled(true);
    }

    std::vector<int> VisibleWidths() const {
        std::vector<int> out;
        for (int i = 0; i < kPlotNavButtonCount; ++i)
            if (TPlotNavButton* b = nav->Button(static_cast<TPlotNavigateBtn>(i)); b->GetVisible())
                out.push_back(b->GetWidth());
        return out;
    }
    TManualTimerSource timers;
    // Declared after the timer source because it is given its address: members are built in this
    // order and destroyed in reverse, so the source outlives the application.
    TApplication app{nullptr, &timers};
    TForm* form;
    TRecordingNavigator* nav;
    std::vector<TPlotNavigateBtn> clicked;
};

TEST_F(NavigatorTest, CreatedWithFourVisibleDisabledButtonsAndDefaultHints) {
    // Created 241 wide: four buttons of 60 leave one pixel, which a bar
    // that is not aligned gives up.
    EXPECT_EQ(nav->GetWidth(), 240);
    EXPECT_EQ(nav->GetHeight(), 25);
    EXPECT_EQ(nav->ButtonWidth(), 60);
    EXPECT_EQ(nav->GetBevelOuter(), bvNone);
    EXPECT_EQ(nav->GetBevelInner(), bvNone);
    EXPECT_EQ(nav->GetCaption(), "");
    const char* hints[] = {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel"};
    for (int i = 0; i < kPlotNavButtonCount; ++i) {
        TPlotNavButton* b = nav->Button(static_cast<TPlotNavigateBtn>(i));
        SCOPED_TRACE(hints[i]);
        EXPECT_EQ(b->Index, i);
        EXPECT_FALSE(b->GetEnabled());
        EXPECT_EQ(b->GetVisible(), i < 4);
        EXPECT_TRUE(b->GetFlat());
        EXPECT_EQ(b->GetHint(), hints[i]);
        EXPECT_EQ(b->GetHeight(), 25);
        // Hidden buttons wait just beyond the right edge.
        EXPECT_EQ(b->GetLeft(), i < 4 ? i * 60 : 241);
    }
}

// Expected widths worked by hand from the rule: the leftover pixels go one
// per button through an accumulator that starts at count div 2, drops by
// the leftover at each visible button and, when it goes negative, grows by
// count and gives that button one pixel more.
TEST_F(NavigatorTest, LayoutSharesTheWidthAndSpreadsLeftoverPixelsWhenAligned) {
    struct Case {
        const char* what;
        int visible;  // the first n buttons
        bool aligned;
        int width, height;
        int expectWidth, expectHeight;
        std::vector<int> widths;
    };
    // Aligned 241 worked through: 60 each leaves 1, and the accumulator goes 2, 1, 0, -1, so the
    // third button gets 61 and it is back at 3. With 243 the leftover is 3: 2 falls to -1 (61, now
    // 3), to 0 (60), to -3 (61, now 1) and to -2 (61). The narrow row shows the lower limits: 50
    // shared by four would give 12, but each button keeps 20 and the bar grows to 80 by 18.
    const Case cases[] = {
        {"241 not aligned", 4, false, 241, 25, 240, 25, {60, 60, 60, 60}},
        {"too narrow and too low", 4, false, 50, 10, 80, 18, {20, 20, 20, 20}},
        {"one button", 1, false, 33, 25, 33, 25, {33}},
        {"aligned 241", 4, true, 241, 25, 241, 25, {60, 60, 61, 60}},
        {"aligned 243", 4, true, 243, 25, 243, 25, {61, 60, 61, 61}},
        {"aligned 245, nine buttons", 9, true, 245, 25, 245, 25, {27, 27, 28, 27, 27, 27, 28, 27, 27}},
        {"aligned 240: nothing left over", 4, true, 240, 25, 240, 25, {60, 60, 60, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPanel host(form);
        host.SetParent(form);
        // With the outer bevel off, the host's whole width is there for the aligned bar, so
        // c.width is what gets shared out.
        host.SetBevelOuter(bvNone);
        host.SetBounds(0, 0, c.width, 100);
        TCustomPlotNavigator bar(form);
        bar.SetParent(&host);
        for (int i = 0; i < kPlotNavButtonCount; ++i)
            bar.Button(static_cast<TPlotNavigateBtn>(i))->SetVisible(i < c.visible);
        // An aligned bar takes its width from the host and must keep it, so only the height is
        // set; a free bar may shrink or grow to suit its buttons.
        if (c.aligned) {
            bar.SetAlign(alTop);
            bar.SetHeight(c.height);
        } else {
            bar.SetBounds(0, 0, c.width, c.height);
        }
        EXPECT_EQ(bar.GetWidth(), c.expectWidth);
        EXPECT_EQ(bar.GetHeight(), c.expectHeight);
        std::vector<int> widths, lefts;
        // x adds up the widths so far, so each button must begin exactly where the one before it
        // ends, extra pixels included.
        int x = 0;
        for (int i = 0; i < c.visible; ++i) {
            TPlotNavButton* b = bar.Button(static_cast<TPlotNavigateBtn>(i));
            widths.push_back(b->GetWidth());
            EXPECT_EQ(b->GetLeft(), x);
            EXPECT_EQ(b->GetHeight(), c.expectHeight);
            x += b->GetWidth();
        }
        EXPECT_EQ(widths, c.widths);
        // Taken out of the host while both still exist; both are locals and the bar is destroyed
        // first.
        bar.SetParent(nullptr);
    }
}

TEST_F(NavigatorTest, ShowingAButtonAndASingleBorderLayTheBarOutAgain) {
    // The fifth button makes 250 / 5 = 50 with nothing left over. Of a height of 30 the single
    // border takes 4, leaving 26 for the buttons.
    nav->Button(nbInsert)->SetVisible(true);
    nav->SetWidth(250);
    EXPECT_EQ(VisibleWidths(), (std::vector<int>{50, 50, 50, 50, 50}));
    EXPECT_EQ(nav->GetWidth(), 250);
    nav->SetBorderStyle(bsSingle);
    nav->SetHeight(30);
    EXPECT_EQ(nav->Button(nbFirst)->GetHeight(), 26);
}

TEST_F(NavigatorTest, CustomHintsReplaceTheDefaultsEntryByEntry) {
    // An empty entry keeps the button's default, so a later hint can be replaced without restating
    // the earlier ones.
    nav->Hints().Add("");
    nav->Hints().Add("Previous page");
    EXPECT_EQ(nav->Button(nbFirst)->GetHint(), "First");
    EXPECT_EQ(nav->Button(nbPrior)->GetHint(), "Previous page");
    // Any change of the list applies it again.
    nav->Hints().Put(0, "Page 1");
    EXPECT_EQ(nav->Button(nbFirst)->GetHint(), "Page 1");
    nav->Hints().Clear();
    EXPECT_EQ(nav->Button(nbPrior)->GetHint(), "Prior");
    // Entries after the ninth belong to no button.
    for (int i = 0; i < 10; ++i) nav->Hints().Add("h" + std::to_string(i));
    EXPECT_EQ(nav->Button(nbCancel)->GetHint(), "h8");
}

TEST_F(NavigatorTest, SpaceClicksTheFocusedButtonAndArrowsMoveTheFocusOverVisibleButtons) {
    form->Show();
    EnableAll();
    nav->Button(nbInsert)->SetVisible(true);
    nav->Button(nbEdit)->SetVisible(true);  // Delete stays hidden
    struct Step {
        uint16_t key;
        TPlotNavigateBtn focusAfter;
    };
    // Each step goes on from the focus the last one left, beginning at First, so the rows cannot
    // be reordered.
    const Step steps[] = {
        {vk::Left, nbFirst},    // stops at the first
        {vk::Right, nbPrior},  {vk::Right, nbNext},  {vk::Right, nbLast},
        {vk::Right, nbInsert}, {vk::Right, nbEdit},  // skips the hidden Delete
        {vk::Right, nbEdit},                         // stops at the last visible
        {vk::Left, nbInsert},  {vk::Left, nbLast},
    };
    for (const Step& s : steps) {
        test_input::SendKey(*nav, s.key);
        EXPECT_EQ(nav->FocusedButton(), s.focusAfter);
    }
    test_input::SendKey(*nav, vk::Space, {}, ' ');
    EXPECT_EQ(clicked, std::vector<TPlotNavigateBtn>{nbLast});
    // A disabled focused button takes no Space.
    nav->Button(nbLast)->SetEnabled(false);
    test_input::SendKey(*nav, vk::Space, {}, ' ');
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(NavigatorTest, PressingAButtonFocusesItAndTheBar) {
    form->Show();
    // Events are processed after showing and again after the press, so that the focus has settled
    // before it is read.
    test_input::ProcessEvents();
    EnableAll();
    TPlotNavButton* next = nav->Button(nbNext);
    next->DoMouseDown(mbLeft, {}, 5, 5);
    test_input::ProcessEvents();
    EXPECT_EQ(nav->FocusedButton(), nbNext);
    EXPECT_TRUE(nav->Focused());
    EXPECT_TRUE(next->ShowsFocus());
    EXPECT_FALSE(nav->Button(nbFirst)->ShowsFocus());
    next->DoMouseUp(mbLeft, {}, 5, 5);
    // The click: button states first, then the event.
    EXPECT_EQ(clicked, std::vector<TPlotNavigateBtn>{nbNext});
    EXPECT_GE(nav->Updates, 1);
}

TEST_F(NavigatorTest, AHeldButtonRepeatsAfter400MsThenEvery100Ms) {
    EnableAll();
    TPlotNavButton* next = nav->Button(nbNext);
    next->DoMouseDown(mbLeft, {}, 5, 5);
    struct Tick {
        int advance;
        size_t clicks;
    };
    // Time held so far, and clicks: 399 gives 0, 400 gives 1, 499 still 1, 500 gives 2, and the
    // jump to 750 takes in the repeats at 600 and 700, making 4.
    const Tick ticks[] = {{399, 0}, {1, 1}, {99, 1}, {1, 2}, {250, 4}};
    for (const Tick& t : ticks) {
        timers.Advance(t.advance);
        EXPECT_EQ(clicked.size(), t.clicks) << "at " << timers.Now();
    }
    next->DoMouseUp(mbLeft, {}, 5, 5);  // the release clicks once more
    EXPECT_EQ(clicked.size(), 5u);
    EXPECT_FALSE(next->RepeatTimer().GetEnabled());
    timers.Advance(1000);
    EXPECT_EQ(clicked.size(), 5u);

    // Released outside the button: no click, and no more repeats.
    next->DoMouseDown(mbLeft, {}, 5, 5);
    timers.Advance(400);
    // x = 500 is far outside a button 60 wide. The sixth click is the repeat at 400 ms, not this
    // release.
    next->DoMouseUp(mbLeft, {}, 500, 5);
    timers.Advance(1000);
    EXPECT_EQ(clicked.size(), 6u);

    // A button disabled while held stops repeating.
    next->DoMouseDown(mbLeft, {}, 5, 5);
    timers.Advance(400);
    // The seventh click came at 400 ms; the repeats due at 500, 600 and 700 must not follow once
    // the button is disabled.
    next->SetEnabled(false);
    timers.Advance(300);
    EXPECT_EQ(clicked.size(), 7u);
    next->DoMouseUp(mbLeft, {}, 5, 5);
}

TEST_F(NavigatorTest, AFailingRepeatedClickStopsTheTimerAndReachesTheApplication) {
    EnableAll();
    std::vector<std::string> errors;
    app.OnException = [&](TObject&, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    };
    nav->OnButtonClicked = [](TObject&, TPlotNavigateBtn) { throw std::runtime_error("no such page"); };
    TPlotNavButton* last = nav->Button(nbLast);
    last->DoMouseDown(mbLeft, {}, 5, 5);
    timers.Advance(400);
    EXPECT_EQ(errors, std::vector<std::string>{"no such page"});
    EXPECT_FALSE(last->RepeatTimer().GetEnabled());
    // The button is still held down, and a running timer would fire about ten more times in this
    // second, reporting the same error again.
    timers.Advance(1000);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(NavigatorTest, TheAttachedChartsEventsReachTheBarUntilTheChartGoes) {
    auto* chart = new TChart(form);
    const int before = nav->Updates;
    nav->AttachPanel(chart);
    EXPECT_EQ(nav->Panel(), chart);
    EXPECT_EQ(nav->Updates, before + 1);
    nav->AttachPanel(chart);  // the same chart: nothing
    EXPECT_EQ(nav->Updates, before + 1);
    auto* series = new TLineSeries(form);
    chart->AddSeries(*series);
    EXPECT_GT(nav->ChartEvents, 0);

    // Another chart: the first one's events no longer arrive.
    auto* other = new TChart(form);
    nav->AttachPanel(other);
    // Read after the switch, so that events caused by attaching the other chart are not counted
    // against the first one.
    const int heard = nav->ChartEvents;
    series->AddPointXY(1, 2);
    chart->RemoveSeries(*series);
    EXPECT_EQ(nav->ChartEvents, heard);
    delete chart;
    delete other;
    EXPECT_EQ(nav->Panel(), nullptr);
    delete series;
}

TEST_F(NavigatorTest, EnablingTheBarUpdatesTheButtons) {
    const int before = nav->Updates;
    nav->SetEnabled(false);
    nav->SetEnabled(true);
    // One update for disabling and one for enabling.
    EXPECT_EQ(nav->Updates, before + 2);
}

TEST_F(NavigatorTest, GlyphsCarryAnEnabledAndADisabledFace) {
    TClassBitmapLibrary pictures({std::string(QMX_SOURCE_DIR) + "/data/ChartPictures"});
    TCustomPlotNavigator bar(form, &pictures);
    for (int i = 0; i < kPlotNavButtonCount; ++i) {
        const auto index = static_cast<TPlotNavigateBtn>(i);
        SCOPED_TRACE(PlotNavButtonName(index));
        TPlotNavButton* b = bar.Button(index);
        EXPECT_EQ(b->GetNumGlyphs(), 2);
        // The two faces lie side by side, each as wide as it is high. An empty picture would pass
        // this too with 0 by 0, hence the check on the height below. The last bound keeps the
        // glyph within the lowest button, with 2 pixels to spare.
        EXPECT_EQ(b->Glyph().GetWidth(), 2 * b->Glyph().GetHeight());
        EXPECT_GT(b->Glyph().GetHeight(), 0);
        EXPECT_LE(b->Glyph().GetHeight(), TCustomPlotNavigator::kMinButtonHeight - 2);
    }
}

}  // namespace
}  // namespace qmx
