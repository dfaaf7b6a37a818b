// The shared progress window driven by the point lists' streams: nothing for
// up to 20000 points, a bar of count / 100 stepped once per 100 points
// above; one window re-ranged when shows nest, gone after the close, the
// main window disabled while it is up.
#include "core/controls/progress_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/controls/display_controls.h"
#include "platform/controls/forms.h"
#include "test_util/gui_test_env.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

// Passes every call on to the real window and notes what the window shows.
class TWindowWatch : public IProgress {
public:
    // Both references are only borrowed, so the window and the application must outlive the watch.
    // The tests make watches as locals while the fixture holds the other two.
    TWindowWatch(TProgressWindow& window, TApplication& app) : window_(window), app_(app) {}

    // The real window is called first, because its form exists only after that. If the form is
    // missing, the assertion leaves Show at once and the fields below keep their starting values.
    void Show(int count) override {
        window_.Show(count);
        ++Shows;
        TKomunikatForm* form = window_.Form();
        ASSERT_NE(form, nullptr);
        Forms.push_back(form);
        Maximum = form->ProgressBar->GetMax();
        Visible = form->GetVisible();
        MainEnabledWhileShown = app_.MainForm()->GetEnabled();
    }
    void Step() override {
        window_.Step();
        // A step is counted only while a form is up, so a Step after the close adds nothing here.
        if (window_.Form()) ++StepsShown;
    }
    void Close() override {
        // The position has to be read before the call is passed on, since the form is gone once
        // the window has closed.
        if (TKomunikatForm* form = window_.Form()) PositionAtClose = form->ProgressBar->GetPosition();
        window_.Close();
        ++Closes;
    }
    void ProcessMessages() override {
        window_.ProcessMessages();
        ++Messages;
    }

    int Shows = 0, StepsShown = 0, Closes = 0, Messages = 0;
    // The -1 marks a window that was not shown; the 20000-point row expects Maximum to stay at it.
    int Maximum = -1, PositionAtClose = -1;
    bool Visible = false, MainEnabledWhileShown = true;
    std::vector<TKomunikatForm*> Forms;

private:
    TProgressWindow& window_;
    TApplication& app_;
};

// Each point carries its own index as Dystans.
TPunkt Points(int n) {
    TPunkt p;
    p.Reserve(n);
    for (int i = 0; i < n; ++i) p.Add().Dystans = i;
    return p;
}

class ProgressWindowTest : public ::testing::Test {
protected:
    // The GUI session must exist before the application, and the application before the window
    // that is given a reference to it.
    void SetUp() override {
        test::EnsureGuiSession();
        app = std::make_unique<TApplication>();
        main = app->CreateForm<TForm>();
        window = std::make_unique<TProgressWindow>(*app);
    }
    void TearDown() override {
        // The window goes first because it was built on the application.
        window.reset();
        app.reset();
    }

    std::unique_ptr<TApplication> app;
    TForm* main = nullptr;
    std::unique_ptr<TProgressWindow> window;
};

TEST_F(ProgressWindowTest, LongPointListsStepTheWindowOncePerHundredPoints) {
    struct Case {
        int points;
        int shows, maximum, steps, messages;
    };
    // Steps fall on the indexes 0, 100, 200 and so on: 20001 points reach index 20000, which makes
    // 201 steps against a maximum of 200. 20050 gives 200.5, rounded to 200, and 20150 gives
    // 201.5, rounded to 202. The message counts fit one call per 10000 points from index 0: three
    // for 20001 points, four for 30100.
    const Case cases[] = {
        {20000, 0, -1, 0, 0},
        {20001, 1, 200, 201, 3},
        {20049, 1, 200, 201, 3},
        // The maximum is rounded half to even.
        {20050, 1, 200, 201, 3},
        {20150, 1, 202, 202, 3},
        {30100, 1, 301, 301, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        const TPunkt points = Points(c.points);
        const int forms = app->Screen().FormCount();

        TWindowWatch saving(*window, *app);
        TMemoryStream stream;
        points.SaveToStream(stream, &saving);
        TWindowWatch loading(*window, *app);
        // Saving leaves the stream at its end, so it is rewound before the points are read back.
        stream.SetPosition(0);
        TPunkt back;
        back.LoadFromStream(stream, &loading);
        EXPECT_EQ(back.Count(), c.points);

        for (const TWindowWatch* w : {&saving, &loading}) {
            EXPECT_EQ(w->Shows, c.shows);
            EXPECT_EQ(w->Maximum, c.maximum);
            EXPECT_EQ(w->StepsShown, c.steps);
            EXPECT_EQ(w->Messages, c.messages);
            if (c.shows) {
                EXPECT_TRUE(w->Visible);
                EXPECT_FALSE(w->MainEnabledWhileShown);
                // The position is not held at the maximum: for 20001 points it ends at 201 while
                // the bar's maximum is 200.
                EXPECT_EQ(w->PositionAtClose, c.steps);
                EXPECT_EQ(w->Closes, 1);
            }
        }
        // Closed and freed; the main window usable again.
        EXPECT_EQ(window->Form(), nullptr);
        EXPECT_EQ(app->Screen().FormCount(), forms);
        EXPECT_TRUE(main->GetEnabled());
    }
}

TEST_F(ProgressWindowTest, NestedShowsReRangeOneWindowAndStepsAfterTheCloseDoNothing) {
    window->Show(3);
    TKomunikatForm* form = window->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ProgressBar->GetMax(), 3);
    EXPECT_TRUE(form->ProgressBar->GetPercentage());
    EXPECT_EQ(form->ProgressBar->GetPosTextSuffix(), "%");
    EXPECT_EQ(form->GetBorderStyle(), bsNone);
    EXPECT_EQ(form->GetFormStyle(), fsStayOnTop);
    // Moves the bar off zero, so that the reset by the second Show can be seen.
    window->Step();

    // An inner list above 20000 points uses the same window.
    window->Show(25000);
    EXPECT_EQ(window->Form(), form);
    EXPECT_EQ(form->ProgressBar->GetMax(), 250);
    EXPECT_EQ(form->ProgressBar->GetPosition(), 0);
    // Shows are not counted: one Close ends the window although Show ran twice.
    window->Close();
    EXPECT_EQ(window->Form(), nullptr);
    EXPECT_TRUE(main->GetEnabled());

    // The outer loop goes on stepping and closing: nothing happens.
    const int forms = app->Screen().FormCount();
    window->Step();
    window->Close();
    EXPECT_EQ(app->Screen().FormCount(), forms);

    // Shown again: a new window.
    window->Show(2);
    ASSERT_NE(window->Form(), nullptr);
    EXPECT_EQ(window->Form()->ProgressBar->GetPosition(), 0);
    window->Close();
}

TEST_F(ProgressWindowTest, ClosedByTheOperatorTheWindowStopsTakingSteps) {
    window->Show(10);
    TKomunikatForm* form = window->Form();
    ASSERT_NE(form, nullptr);
    form->Close();
    window->Step();
    EXPECT_EQ(window->Form(), nullptr);
    // The closed form is freed while messages are handled. From here its pointer serves only as an
    // address to look up and must not be followed.
    app->ProcessMessages();
    EXPECT_FALSE(app->Screen().FormExists(form));
    window->Close();
    EXPECT_TRUE(main->GetEnabled());
}

TEST_F(ProgressWindowTest, CycleListsShowTheWindowWithTheirCount) {
    // Four cycles of one point each are far below the 20000 points a point list needs, yet the
    // window appears. A cycle list counts its cycles, one step for each, so maximum and last
    // position are both 4.
    TCykl cycles;
    for (int i = 0; i < 4; ++i) cycles.Add().Punkt.Add().Dystans = i;
    TMemoryStream stream;
    cycles.SaveToStream(stream, false, 10);
    stream.SetPosition(0);
    TWindowWatch watch(*window, *app);
    TCykl back;
    back.LoadFromStream(stream, false, 10, &watch);
    EXPECT_EQ(watch.Shows, 1);
    EXPECT_EQ(watch.Maximum, 4);
    EXPECT_EQ(watch.PositionAtClose, 4);
    EXPECT_EQ(window->Form(), nullptr);
}

}  // namespace
}  // namespace qmx
