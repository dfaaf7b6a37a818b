// Reconnect from the page the operator is on, in the running program against
// the head emulator. The emulator serves a device path that stays the same
// while the head behind it is dropped and replaced by a fresh one, as a
// technician replugs a head: Configuration › Interface › Reconnect brings the
// page back as its entry would (the head streaming to it, a new run
// measuring); a start-up that leaves the head not ready offers Reconnect
// again and says so; a lost link is told whatever the recorder was doing;
// and every measuring page's lamps follow the beam with and without a run. The
// link's time runs four times faster than real time.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/forms/configuration_dialog.h"
#include "core/main_pages.h"
#include "core/mode_operations.h"
#include "head_emulator_core.h"
#include "link/link_watch.h"
#include "link/scaled_clock.h"
#include "modes/pages/common/state_status_bar.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/positioning/positioning_table_form.h"
#include "modes/pages/straightness/straightness_table_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/pages/readout/recorder_form.h"
#include "modes/run/readout/interval_recorder.h"
#include "modes/service/service_page.h"
#include "core/controls/real_spin_edit.h"
#include "evaluation/positioning_run.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "service_tab_shell.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// What Configuration › Interface showed after a Reconnect.
struct TInterfaceSeen {
    bool Offered = false;  // Reconnect enabled when the dialog opened
    bool Ended = false;  // the start-up it began ended
    std::string State;
    bool Reconnect = false;
    bool Apply = false;
};

class ReconnectInPlace : public ::testing::Test {
public:
    bool Pump(const std::function<bool()>& done, int realMs = 30000) { return test::PumpUntil(*shell_, done, realMs); }
    TManualTimerSource& Timers() { return timers_; }
    // The head streams to the program: measurement frames go out and the
    // program keeps the link.
    bool Streaming() {
        const auto frames = [this] {
            const test::TEmulatorStats stats = Head().Stats();
            return stats.MeasurementFramesSent + stats.DataFramesSent;
        };
        const uint64_t sent = frames();
        return Pump([&] { return frames() > sent + 50; }, 10000) && Link().Condition() == TLinkCondition::Up;
    }
    THeadLink& Link() { return shell_->Link(); }
    test::THeadEmulator& Head() { return *head_.load(); }
    std::string Text(const char* key) const { return shell_->Language().GetLanguageText(key); }

protected:
    void SetUp() override {
        test::EnsureGuiSession();
        folder_ = std::make_unique<test::TShellFolder>("qmx_reconnect_");
        device_ = (folder_->Root / "ttyHEAD").string();
        std::ofstream(folder_->SettingsFile()) << "[Options]\nType_Connection=0\n";
        // Every box is an OK box here; those a failed start-up shows come
        // from its thread at their own time.
        for (int i = 0; i < 100; ++i) dialogs_.AnswerMessage(mrOk);
        shell_ = std::make_unique<TQmxApplication>(
            folder_->Options(dialogs_, timers_, clock_, [] { return std::vector<std::string>{}; }));
        form_ = &test::ServicePage(*shell_, *folder_);
        THeadLink& link = shell_->Link();
        // The converter's device path, the same for every head behind it.
        link.Driver.SetExtraDevices({{device_, "QMX50 emulated", "EMU1"}});
        // A pty has no DTR: the start-up's reset also tells the head, whose
        // greeting then follows, unless the test keeps the head from it.
        link.Startup.Display.ResetHead = [this, &link] {
            link.ResetHead();
            if (test::THeadEmulator* head = head_.load(); head && greets_.load()) head->Reset();
        };
        auto ended = link.Startup.Display.StartupEnded;
        link.Startup.Display.StartupEnded = [this, ended] {
            if (ended) ended();
            ++startupsEnded_;
        };
    }
    void TearDown() override {
        if (shell_) shell_->Link().Shutdown();
        shell_.reset();
        for (auto& head : heads_) head->Stop();
        heads_.clear();
        folder_.reset();
    }

    // A fresh head behind the device path (the one before it stays dropped).
    void NewHead(const test::TEmulatorFaults& faults = {}) {
        auto head = std::make_unique<test::THeadEmulator>(faults);
        ASSERT_TRUE(head->OpenPty());
        ASSERT_TRUE(head->Start());
        const fs::path next = device_ + ".next";
        fs::remove(next);
        fs::create_symlink(head->PtyPath(), next);
        fs::rename(next, device_);
        head_ = head.get();
        heads_.push_back(std::move(head));
    }

    // The service page's connection tab: the head found (the RS /
    // Bluetooth choice's Search lists the converter's device too), USB
    // chosen and Connect; true when the link is open.
    bool Connect() {
        TMainForm& f = *form_;
        f.SerwisPolaczenieRSRadioButton->UserClick();
        f.SerwisPolaczenieSzukajButton->UserClick();
        f.SerwisPolaczenieUSBRadioButton->UserClick();
        f.SerwisPolaczeniePolaczButton->UserClick();
        return Link().State.LinkConnected.load();
    }
    // The same, and the head program loaded: the head started up (true
    // when "System ready").
    bool ConnectAndStartUp() {
        TMainForm& f = *form_;
        if (!Connect()) return false;
        const int ended = startupsEnded_.load();
        f.LadowanieProgramuButton->UserClick();
        if (!Pump([&] { return startupsEnded_.load() > ended; }, 60000)) return false;
        return Link().Startup.LastOutcome().StatusKey == "InfoSysOk";
    }

    // The window's half-second timer a tick at a time until done (link
    // time, at most limitMs of it).
    bool Ticks(const std::function<bool()>& done, int64_t limitMs) {
        const uint64_t start = clock_.TickCount();
        while (!done()) {
            if (int64_t(clock_.TickCount() - start) > limitMs) return false;
            timers_.Advance(500);
            Pump([] { return false; }, 2);
            clock_.Sleep(kLinkWatchTickMs);
        }
        return true;
    }

    // The head drops the link; true once the program has closed it as lost
    // (and told what it tells).
    bool DropHead() {
        const int stops = Link().LinkLossStops();
        Head().DropLink();
        if (!Ticks([&] { return Link().LinkLossStops() > stops; }, 60000)) return false;
        Pump([] { return false; }, 50);
        return Link().Condition() == TLinkCondition::Lost;
    }

    // Configuration › Interface › Reconnect (greet: the head greets when the
    // start-up resets it); the dialog closed by Cancel.
    // A fresh head behind the same path, reconnected from Interface with its
    // greeting: "System ready", Reconnect greyed, Apply offered.
    void ReconnectAFreshHead() {
        NewHead();
        const TInterfaceSeen seen = Reconnect(true);
        ASSERT_TRUE(seen.Offered);
        ASSERT_TRUE(seen.Ended);
        EXPECT_EQ(seen.State.substr(0, Text("InfoSysOk").size()), Text("InfoSysOk"));
        EXPECT_FALSE(seen.Reconnect);
        EXPECT_TRUE(seen.Apply);
    }
    TInterfaceSeen Reconnect(bool greet) {
        greets_ = greet;
        TInterfaceSeen seen;
        const int ended = startupsEnded_.load();
        test::WhenModal<TKonfiguracjaForm>(
            shell_->App(),
            [&](TKonfiguracjaForm& d) {
                seen.Offered = d.InterfejsStanPolaczeniaButton->GetEnabled();
                if (seen.Offered) {
                    d.InterfejsStanPolaczeniaButton->UserClick();
                    // The dialog's timer arms the main window's one-shot
                    // reconnect, which connects and starts the head up.
                    timers_.Advance(500);
                    timers_.Advance(500);
                    seen.Ended = Pump([&] { return startupsEnded_.load() > ended; }, 60000);
                    Pump([] { return false; }, 20);
                }
                seen.State = d.InterfejsStanPolaczeniaEdit->GetText();
                seen.Reconnect = d.InterfejsStanPolaczeniaButton->GetEnabled();
                seen.Apply = d.ZastosujButton->GetEnabled();
                d.AnulujButton->UserClick();
            },
            20000);
        form_->ConfigurationDialogs().ShowConfigurationDialog();
        return seen;
    }

    size_t Told(size_t from, const char* key) const {
        size_t n = 0;
        for (size_t i = from; i < dialogs_.Requests().size(); ++i)
            n += dialogs_.Requests()[i].Kind == TDialogKind::MessageBox && dialogs_.Requests()[i].Text == Text(key);
        return n;
    }

    std::unique_ptr<test::TShellFolder> folder_;
    std::string device_;
    std::vector<std::unique_ptr<test::THeadEmulator>> heads_;
    std::atomic<test::THeadEmulator*> head_{nullptr};
    std::atomic<bool> greets_{true};
    std::atomic<int> startupsEnded_{0};
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    test::TScaledClock<4> clock_;
    std::unique_ptr<TQmxApplication> shell_;
    TMainForm* form_ = nullptr;
};

// A case's name as a test's name: its letters and digits.
template <class Case>
std::string CaseTestName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* p = info.param.Name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
}

struct TReconnectCase {
    const char* Name;
    // From the menu page to the page the reconnect is made on (none: the
    // menu page itself).
    std::function<void(ReconnectInPlace&, TMainForm&)> Enter;
    // The page live again after the reconnect (beyond the head streaming).
    std::function<bool(ReconnectInPlace&, TMainForm&)> Live;
    // A new run on the page measures.
    std::function<bool(ReconnectInPlace&, TMainForm&)> NewRun;
};

// A sampled page's run: Start, values come, Stop keeps them.
bool SampledRunMeasures(ReconnectInPlace& t, TMainForm& f, int page) {
    IMeasurementMode& face = f.PageFace(page);
    face.StartClick();
    if (!f.State().Modes.Run.Running()) return false;
    const bool measured = t.Pump([&] { return face.HasData(); });
    // Stop, unless the run has ended on its own (an FFT window full).
    if (f.State().Modes.Run.Open()) face.StartClick();
    return measured && !f.State().Modes.Run.Open();
}

// The recorder records rows again (the readout live).
bool RecorderRecords(ReconnectInPlace& t, TMainForm& f) {
    TRejestracjaForm* form = f.RecorderForm();
    if (!form) return false;
    const size_t rows = form->Recorder().Rows().size();
    form->StartButtonClick();
    return t.Pump([&] {
        t.Timers().Advance(200);
        return form->Recorder().Rows().size() >= rows + 2;
    });
}

// From every page the loss leaves the operator on, Reconnect brings the page
// back: the head streams to it without another entry, the readout's display
// is live, and a new run measures.
TEST_F(ReconnectInPlace, ReconnectFromThePageBringsThePageBack) {
    const auto button = [](TModeButton b) {
        return [b](ReconnectInPlace&, TMainForm& f) { f.ModeButton(b)->Click(); };
    };
    const TReconnectCase cases[] = {
        {"main menu",
         {},
         [](ReconnectInPlace&, TMainForm& f) { return f.MainNotebook->GetPageIndex() == pgMenu; },
         [](ReconnectInPlace& t, TMainForm& f) {
             f.ModeButton(TModeButton::Velocity)->Click();
             return SampledRunMeasures(t, f, pgVelocity);
         }},
        {"readout with the recorder",
         [](ReconnectInPlace& t, TMainForm& f) {
             f.ModeButton(TModeButton::Readout)->Click();
             ASSERT_TRUE(f.ShowRejestracjaForm());
             ASSERT_TRUE(RecorderRecords(t, f));
         },
         [](ReconnectInPlace& t, TMainForm& f) {
             return t.Pump([&] { return f.ReadoutWindow()->ReadingShownLive(); });
         },
         [](ReconnectInPlace& t, TMainForm& f) { return RecorderRecords(t, f); }},
        {"positioning", button(TModeButton::Positioning),
         [](ReconnectInPlace&, TMainForm& f) { return f.State().Modes.ProgramMode == pgPositioning; },
         [](ReconnectInPlace& t, TMainForm& f) {
             IMeasurementMode& face = f.PageFace(pgPositioning);
             face.StartClick();
             const bool running = f.State().Modes.Run.Running();
             // The run goes on: the head keeps streaming to it.
             const bool streams = running && t.Streaming() && f.State().Modes.Run.Running();
             face.StartClick();  // Stop
             return streams;
         }},
        {"velocity",
         button(TModeButton::Velocity),
         {},
         [](ReconnectInPlace& t, TMainForm& f) { return SampledRunMeasures(t, f, pgVelocity); }},
        {"dynamic",
         [](ReconnectInPlace&, TMainForm& f) {
             f.ModeButton(TModeButton::Dynamic)->Click();
             f.DynamicPage()->DynamicCzasPomiaruSpinEdit->SetValue(60);
         },
         {},
         [](ReconnectInPlace& t, TMainForm& f) { return SampledRunMeasures(t, f, pgDynamic); }},
    };
    NewHead();
    ASSERT_TRUE(ConnectAndStartUp());
    for (const TReconnectCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMainForm& f = *form_;
        f.SetProgramMode(pgMenu);
        if (c.Enter) c.Enter(*this, f);
        ASSERT_FALSE(HasFatalFailure());
        const int page = f.MainNotebook->GetPageIndex();
        ASSERT_TRUE(Streaming() || page == pgMenu);

        ASSERT_TRUE(DropHead());
        ReconnectAFreshHead();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(f.MainNotebook->GetPageIndex(), page);

        // Live in place: no Menu and back.
        if (page != pgMenu) EXPECT_TRUE(Streaming()) << "the head was not started for the page";
        EXPECT_EQ(Link().Condition(), TLinkCondition::Up);
        EXPECT_EQ(f.StateStatusBars().Look(0).Colour, TStatePanelColour::Green);
        if (c.Live) EXPECT_TRUE(c.Live(*this, f));
        EXPECT_TRUE(c.NewRun(*this, f));
        if (TRejestracjaForm* recorder = f.RecorderForm()) {
            recorder->StopButtonClick();
            recorder->Hide();
        }
    }
}

// A start-up that leaves the head not ready is no dead end: Configuration ›
// Interface says "System not ready" and offers Reconnect again (and Apply),
// and once the head answers a Reconnect makes the
// system ready. A head that never acknowledges, and a healthy head
// reconnected before it has greeted.
TEST_F(ReconnectInPlace, AStartUpThatFailedOffersReconnectUntilTheHeadIsReady) {
    struct TCase {
        const char* Name;
        bool Acknowledges;
    };
    const TCase cases[] = {{"a head that never acknowledges", false}, {"a healthy head", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TEmulatorFaults mute;
        mute.LoseAckEvery = 1;
        NewHead(c.Acknowledges ? test::TEmulatorFaults{} : mute);
        const size_t asked = dialogs_.Requests().size();
        if (c.Acknowledges) {
            // Reconnect pressed before the head has greeted.
            greets_ = false;
            EXPECT_FALSE(ConnectAndStartUp());
            EXPECT_EQ(Told(asked, "ErrPolPrzerSysJestWyl"), 1u);
        } else {
            EXPECT_FALSE(ConnectAndStartUp());
            EXPECT_EQ(Told(asked, "ErrBladOdczDanKal"), 1u);
        }
        const std::string notReady = Text("InfoSysErr");
        // Without the head's greeting, then with it: neither makes this head
        // ready unless it answers, and each leaves Reconnect offered.
        for (const bool greet : {false, true}) {
            SCOPED_TRACE(greet ? "with the greeting" : "without the greeting");
            const TInterfaceSeen seen = Reconnect(greet);
            ASSERT_TRUE(seen.Offered) << "Reconnect not offered on a head that is not ready";
            ASSERT_TRUE(seen.Ended);
            if (greet && c.Acknowledges) {
                EXPECT_EQ(seen.State.substr(0, Text("InfoSysOk").size()), Text("InfoSysOk"));
                EXPECT_FALSE(seen.Reconnect);
            } else {
                EXPECT_EQ(seen.State.substr(0, notReady.size()), notReady);
                EXPECT_TRUE(seen.Reconnect);
            }
            EXPECT_TRUE(seen.Apply);
        }
        if (!c.Acknowledges) {
            // The head answers at last (a fresh one behind the same path).
            Head().DropLink();
            ReconnectAFreshHead();
            ASSERT_FALSE(HasFatalFailure());
        }
        EXPECT_TRUE(Link().Acquisition.HeadReady.load());
        form_->SerwisPolaczenieRozlaczButton->UserClick();
        ASSERT_FALSE(Link().State.LinkConnected.load());
    }
}

// The readout's recorder rides out the silence of a dropped link (no row of
// the stale reading, no pause of its own while the link counts as up); the
// loss, once declared, ends the recording and is told, the rows kept and
// the recorder ready to start again.
TEST_F(ReconnectInPlace, ALossIsToldAndEndsTheRecording) {
    NewHead();
    ASSERT_TRUE(ConnectAndStartUp());
    TMainForm& f = *form_;
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::Readout)->Click();
    ASSERT_TRUE(f.ShowRejestracjaForm());
    TRejestracjaForm& form = *f.RecorderForm();
    ASSERT_TRUE(RecorderRecords(*this, f));
    const TIntervalRecorder& recorder = form.Recorder();
    const size_t asked = dialogs_.Requests().size();
    const int stops = Link().LinkLossStops();
    Head().DropLink();
    // The recorder's timer runs while the window hears nothing of the loss
    // yet: the reading goes stale, and the recording waits for it.
    bool heldWhileUp = false;
    ASSERT_TRUE(Pump(
        [&] {
            timers_.Advance(200);
            if (Link().Condition() == TLinkCondition::Up && !recorder.Recording()) heldWhileUp = true;
            clock_.Sleep(100);
            return Link().LinkLossStops() > stops;
        },
        60000));
    EXPECT_FALSE(heldWhileUp);
    ASSERT_TRUE(Pump([&] { return Link().LinkLossStops() > stops; }, 60000));
    Pump([] { return false; }, 50);
    EXPECT_EQ(Told(asked, "ErrUtrataPolaczeniaPomiar"), 1u);
    EXPECT_GE(recorder.Rows().size(), 2u);
    EXPECT_EQ(recorder.Hold(), TRecorderHold::None);
    EXPECT_TRUE(form.StartButton->GetEnabled());
    EXPECT_FALSE(form.StopButton->GetEnabled());
    form.Hide();
}

// Every measuring page's lamps follow the beam, before its first run and
// with a run's results shown (a finished run's results once took the signal
// thread away, and the lamps stayed as the run left them): the signal lamp
// leaves green while the beam is cut and comes back with it.
TEST_F(ReconnectInPlace, TheLampsFollowTheBeamOnEveryPageWithAndWithoutARun) {
    NewHead();
    ASSERT_TRUE(ConnectAndStartUp());
    using TRun = std::function<void(ReconnectInPlace&, TMainForm&)>;
    const auto sampledRun = [](int page) -> TRun {
        return [page](ReconnectInPlace& t, TMainForm& f) {
            ASSERT_TRUE(SampledRunMeasures(t, f, page));
            ASSERT_TRUE(f.PageFace(page).HasData());
        };
    };
    // Start, the head streaming to the run, Stop: the page shows what the
    // run measured.
    const auto startStop = [](int page) -> TRun {
        return [page](ReconnectInPlace& t, TMainForm& f) {
            IMeasurementMode& face = f.PageFace(page);
            face.StartClick();
            ASSERT_TRUE(f.State().Modes.Run.Running());
            ASSERT_TRUE(t.Streaming());
            face.StartClick();
            ASSERT_FALSE(f.State().Modes.Run.Open());
        };
    };
    struct TStep {
        const char* Name;
        TRun Run;  // none: the page as entered, no run yet
    };
    struct TCase {
        TModeButton Button;
        const char* Name;
        std::vector<TStep> Steps;
    };
    const TStep entered{"entered", {}};
    const TCase cases[] = {
        {TModeButton::Readout, "readout", {entered}},
        {TModeButton::Positioning,
         "positioning",
         {entered,
          {"a run finished", startStop(pgPositioning)},
          {"the run browsed on the report page",
           [](ReconnectInPlace&, TMainForm& f) {
               f.PageFace(pgPositioningReport).Enter(false);
               ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgPositioningReport);
           }},
          // Next and Repeat enter the page again without a head start.
          {"back from the report page as Next goes", [](ReconnectInPlace&, TMainForm& f) {
               f.PageFace(pgPositioning).Enter(false);
               ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgPositioning);
           }}}},
        {TModeButton::Straightness, "straightness", {entered, {"a run's results", startStop(pgStraightness)}}},
        {TModeButton::Velocity, "velocity", {entered, {"a run's results", sampledRun(pgVelocity)}}},
        {TModeButton::FFT, "FFT", {entered, {"a run's results", sampledRun(pgFFT)}}},
        {TModeButton::Dynamic, "dynamic", {entered, {"a run's results", sampledRun(pgDynamic)}}},
    };
    TMainForm& f = *form_;
    const auto signalLamp = [&] {
        timers_.Advance(500);  // the lamps' blink phase steps with the window's timer
        return f.StateStatusBars().Look(2).Colour;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        f.SetProgramMode(pgMenu);
        f.ModeButton(c.Button)->Click();
        if (c.Button == TModeButton::Dynamic) f.DynamicPage()->DynamicCzasPomiaruSpinEdit->SetValue(60);
        for (const TStep& step : c.Steps) {
            SCOPED_TRACE(step.Name);
            if (step.Run) step.Run(*this, f);
            ASSERT_FALSE(HasFatalFailure());
            const int page = f.MainNotebook->GetPageIndex();
            ASSERT_TRUE(Streaming());
            ASSERT_TRUE(Pump([&] { return signalLamp() == TStatePanelColour::Green; }));
            TSimulatorControls controls = Head().Simulator().Controls();
            controls.SignalOk = false;
            Head().Simulator().SetControls(controls);
            EXPECT_TRUE(Pump([&] { return signalLamp() != TStatePanelColour::Green; }, 15000));
            EXPECT_EQ(Link().Condition(), TLinkCondition::SignalLost);
            controls.SignalOk = true;
            Head().Simulator().SetControls(controls);
            EXPECT_TRUE(Pump([&] { return signalLamp() == TStatePanelColour::Green; }, 15000));
            EXPECT_EQ(Link().Condition(), TLinkCondition::Up);
            // The page stays as it was: no run begun, no results taken away.
            EXPECT_EQ(f.MainNotebook->GetPageIndex(), page);
            EXPECT_FALSE(f.State().Modes.Run.Open());
        }
    }
}

// ---- a reconnect from a view of a finished run -------------------------------------------

// A view of a finished run: how it is reached from the run's page, the way
// back to the page and on to a new run or cycle, and how the page shows that
// it measures.
struct TRcvViewCase {
    const char* Name;
    TModeButton Button;
    // From the run's page, the run finished and saved, to the view.
    std::function<void(ReconnectInPlace&, TMainForm&)> Finish;
    int View;
    // Back to the run's page and Next, New or Start there.
    std::function<void(TMainForm&)> BackAndMeasure;
    // The page shows the run's Stop (its caption `stop`), its displays and
    // its chart.
    std::function<bool(TMainForm&, const std::string& stop)> MeasuringPage;
};

void PrintTo(const TRcvViewCase& c, std::ostream* os) { *os << c.Name; }

class ReconnectFromAView : public ReconnectInPlace, public ::testing::WithParamInterface<TRcvViewCase> {};

// A positioning run of one cycle, three points, stopped and saved: the page
// shows its cycle buttons.
void RcvPositioningRun(ReconnectInPlace& t, TMainForm& f) {
    IMeasurementMode& face = f.PageFace(pgPositioning);
    face.StartClick();
    ASSERT_TRUE(f.State().Modes.Run.Running());
    ASSERT_TRUE(t.Streaming());
    TCykl& cycles = f.PositioningRun().CurrentCycles;
    if (cycles.Count() == 0) cycles.Add();
    for (int i = 0; i < 3; ++i) cycles[cycles.Count() - 1].Punkt.Add() = TPunktItem{2.0 * i, 2.0 * i + 0.001, 2.0 * i + 0.002};
    face.StartClick();  // Stop
    ASSERT_FALSE(f.State().Modes.Run.Open());
    ASSERT_EQ(f.PositioningWindow()->ButtonNotebook->GetPageIndex(), 1);
    f.PositioningRun().DataSaved = true;
}

// Positioning's measuring look: Stop, the displays and the live chart.
bool RcvPositioningMeasures(TMainForm& f, const std::string& stop) {
    TPositioningPageForm& w = *f.PositioningWindow();
    return f.MainNotebook->GetPageIndex() == pgPositioning && f.State().Modes.Run.Running() &&
        w.ButtonNotebook->GetPageIndex() == 0 && w.StartButton->GetVisible() &&
        w.StartButton->GetCaption() == stop && w.DisplayPageControl->GetVisible() &&
        w.MeasuredPanel->GetVisible() && w.PageNotebook->GetPageIndex() == 0;
}

// Back from the report page's browse view to the cycle buttons, then Next.
void RcvBrowseBackAndNext(TMainForm& f) {
    f.PositioningReportWindow()->BrowseBackButton->Click();
    ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgPositioning);
    f.PositioningWindow()->NextButton->Click();
}

// A straightness run started, stopped and saved: its results.
void RcvStraightnessRun(ReconnectInPlace& t, TMainForm& f) {
    IMeasurementMode& face = f.PageFace(pgStraightness);
    face.StartClick();
    ASSERT_TRUE(f.State().Modes.Run.Running());
    ASSERT_TRUE(t.Streaming());
    face.StartClick();
    ASSERT_FALSE(f.State().Modes.Run.Open());
    ASSERT_EQ(f.StraightnessPage()->ProstoliniowoscButtonNotebook->GetPageIndex(), 1);
    f.StraightnessPage()->Logic().Run().DataSaved = true;
}

void RcvStraightnessNewAndStart(TMainForm& f) {
    TStraightnessPageWindow& w = *f.StraightnessPage();
    w.ProstoliniowoscCyklNowyButton->Click();
    ASSERT_EQ(w.ProstoliniowoscButtonNotebook->GetPageIndex(), 0);
    w.ProstoliniowoscPomiarStartButton->Click();
}

bool RcvStraightnessMeasures(TMainForm& f, const std::string& stop) {
    TStraightnessPageWindow& w = *f.StraightnessPage();
    return f.MainNotebook->GetPageIndex() == pgStraightness && f.State().Modes.Run.Running() &&
        w.ProstoliniowoscButtonNotebook->GetPageIndex() == 0 && w.ProstoliniowoscPomiarStartButton->GetVisible() &&
        w.ProstoliniowoscPomiarStartButton->GetCaption() == stop &&
        w.ProstoliniowoscWyswietlaczPanel->GetVisible();
}

const TRcvViewCase kRcvViews[] = {
    {"positioning report", TModeButton::Positioning,
     [](ReconnectInPlace& t, TMainForm& f) {
         RcvPositioningRun(t, f);
         f.PositioningWindow()->ReportButton->Click();
         ASSERT_EQ(f.PositioningReportWindow()->ButtonNotebook->GetPageIndex(), 1);
     },
     pgPositioningReport,
     [](TMainForm& f) {
         f.PositioningReportWindow()->ReportBackButton->Click();
         RcvBrowseBackAndNext(f);
     },
     RcvPositioningMeasures},
    {"positioning browse view", TModeButton::Positioning,
     [](ReconnectInPlace& t, TMainForm& f) {
         RcvPositioningRun(t, f);
         f.PositioningWindow()->BrowseButton->Click();
         ASSERT_EQ(f.PositioningReportWindow()->ButtonNotebook->GetPageIndex(), 0);
     },
     pgPositioningReport, RcvBrowseBackAndNext, RcvPositioningMeasures},
    {"positioning browse view, Repeat", TModeButton::Positioning,
     [](ReconnectInPlace& t, TMainForm& f) {
         RcvPositioningRun(t, f);
         f.PositioningWindow()->BrowseButton->Click();
     },
     pgPositioningReport,
     [](TMainForm& f) {
         f.PositioningReportWindow()->BrowseBackButton->Click();
         f.PositioningWindow()->RepeatButton->Click();
     },
     RcvPositioningMeasures},
    {"positioning table", TModeButton::Positioning,
     [](ReconnectInPlace& t, TMainForm& f) {
         RcvPositioningRun(t, f);
         f.MenuItem("TabelaPomiarowMenuItem")->Click();
     },
     pgPositioningTable,
     [](TMainForm& f) {
         f.PositioningTableWindow()->BackButton->Click();
         RcvBrowseBackAndNext(f);
     },
     RcvPositioningMeasures},
    {"straightness results", TModeButton::Straightness, RcvStraightnessRun, pgStraightness,
     RcvStraightnessNewAndStart, RcvStraightnessMeasures},
    {"straightness table", TModeButton::Straightness,
     [](ReconnectInPlace& t, TMainForm& f) {
         RcvStraightnessRun(t, f);
         f.MenuItem("TabelaPomiarowMenuItem")->Click();
     },
     pgStraightnessTable,
     [](TMainForm& f) {
         auto& table = dynamic_cast<TStraightnessTableWindow&>(f.PageFace(pgStraightnessTable));
         table.ProstoliniowoscTabelaWrocButton->Click();
         RcvStraightnessNewAndStart(f);
     },
     RcvStraightnessMeasures},
    {"velocity results", TModeButton::Velocity,
     [](ReconnectInPlace& t, TMainForm& f) {
         ASSERT_TRUE(SampledRunMeasures(t, f, pgVelocity));
         ASSERT_EQ(f.VelocityPage()->PredkoscButtonNotebook->GetPageIndex(), 1);
         f.VelocityPage()->Run().SetSaved(true);
     },
     pgVelocity,
     [](TMainForm& f) {
         TVelocityPageWindow& w = *f.VelocityPage();
         w.PredkoscCyklNowyButton->Click();
         w.PredkoscPomiarStartButton->Click();
     },
     [](TMainForm& f, const std::string& stop) {
         TVelocityPageWindow& w = *f.VelocityPage();
         return f.MainNotebook->GetPageIndex() == pgVelocity && f.State().Modes.Run.Running() &&
             w.PredkoscButtonNotebook->GetPageIndex() == 0 && w.PredkoscPomiarStartButton->GetVisible() &&
             w.PredkoscPomiarStartButton->GetCaption() == stop &&
             w.PredkoscWyswietlaczPanel->GetVisible();
     }},
};

// After a lost link, Reconnect made on a view of the finished run (the
// positioning report, browse view and table, the straightness results and
// table, the velocity results) leaves every page the operator goes on to
// able to measure: back on the run's page, Next, Repeat, New and Start show
// the run's Stop, its displays and its chart, and the head streams to it.
TEST_P(ReconnectFromAView, TheRunsPageMeasuresAfterward) {
    const TRcvViewCase& c = GetParam();
    NewHead();
    ASSERT_TRUE(ConnectAndStartUp());
    TMainForm& f = *form_;
    f.SetProgramMode(pgMenu);
    f.ModeButton(c.Button)->Click();
    c.Finish(*this, f);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(f.MainNotebook->GetPageIndex(), c.View);

    ASSERT_TRUE(DropHead());
    ReconnectAFreshHead();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(f.MainNotebook->GetPageIndex(), c.View) << "the reconnect left the view";

    c.BackAndMeasure(f);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(c.MeasuringPage(f, Text("InfoStopBut"))) << "the page does not show a run it measures";
    EXPECT_TRUE(Streaming());
    EXPECT_TRUE(f.State().Modes.Run.Running());
    f.PageFace(f.MainNotebook->GetPageIndex()).StartClick();  // Stop
    EXPECT_FALSE(f.State().Modes.Run.Open());
}

INSTANTIATE_TEST_SUITE_P(Views, ReconnectFromAView, ::testing::ValuesIn(kRcvViews),
                         CaseTestName<TRcvViewCase>);

// ---- a reconnect made on the service page ------------------------------------------------

// A page the link was lost on, the link made again with the service page's
// own controls (Connect, then the head program) and the page shown again by
// the service page's Back.
struct TSvcReconnectCase {
    const char* Name;
    TModeButton Button;
    int Page;
    // On the page before the loss: a run measured and finished, or nothing.
    std::function<void(ReconnectInPlace&, TMainForm&)> Before;
    // After Back: the page measures (Next, New and Start, or the live
    // readout), true when it does.
    std::function<bool(ReconnectInPlace&, TMainForm&)> Measures;
};

void PrintTo(const TSvcReconnectCase& c, std::ostream* os) { *os << c.Name; }

class ReconnectOnTheServicePage : public ReconnectInPlace,
                                  public ::testing::WithParamInterface<TSvcReconnectCase> {};

// A run going on shows its Stop and the head streams to it; Stop ends it.
bool SvcRunMeasures(ReconnectInPlace& t, TMainForm& f, bool measuringLook) {
    const bool measures = measuringLook && f.State().Modes.Run.Running() && t.Streaming();
    if (f.State().Modes.Run.Open()) f.PageFace(f.MainNotebook->GetPageIndex()).StartClick();
    return measures && !f.State().Modes.Run.Open();
}

const TSvcReconnectCase kSvcReconnects[] = {
    {"positioning, a cycle finished, Next", TModeButton::Positioning, pgPositioning, RcvPositioningRun,
     [](ReconnectInPlace& t, TMainForm& f) {
         const int cycles = f.PositioningRun().CurrentCycles.Count();
         f.PositioningWindow()->NextButton->Click();
         const bool look = RcvPositioningMeasures(f, t.Text("InfoStopBut"));
         // The cycle measured before the loss is kept beside the new one.
         return SvcRunMeasures(t, f, look) && f.PositioningRun().CurrentCycles.Count() == cycles + 1 &&
             f.PositioningRun().CurrentCycles[0].Punkt.Count() == 3;
     }},
    {"straightness results, New and Start", TModeButton::Straightness, pgStraightness, RcvStraightnessRun,
     [](ReconnectInPlace& t, TMainForm& f) {
         RcvStraightnessNewAndStart(f);
         return SvcRunMeasures(t, f, RcvStraightnessMeasures(f, t.Text("InfoStopBut")));
     }},
    {"velocity results, New and Start", TModeButton::Velocity, pgVelocity,
     [](ReconnectInPlace& t, TMainForm& f) {
         ASSERT_TRUE(SampledRunMeasures(t, f, pgVelocity));
         f.VelocityPage()->Run().SetSaved(true);
     },
     [](ReconnectInPlace& t, TMainForm& f) {
         TVelocityPageWindow& w = *f.VelocityPage();
         w.PredkoscCyklNowyButton->Click();
         w.PredkoscPomiarStartButton->Click();
         return SvcRunMeasures(t, f, w.PredkoscWyswietlaczPanel->GetVisible());
     }},
    {"FFT, Start", TModeButton::FFT, pgFFT, {},
     [](ReconnectInPlace& t, TMainForm& f) { return SampledRunMeasures(t, f, pgFFT); }},
    {"dynamic, Start", TModeButton::Dynamic, pgDynamic,
     [](ReconnectInPlace&, TMainForm& f) { f.DynamicPage()->DynamicCzasPomiaruSpinEdit->SetValue(60); },
     [](ReconnectInPlace& t, TMainForm& f) { return SampledRunMeasures(t, f, pgDynamic); }},
    {"readout", TModeButton::Readout, pgReadout, {},
     [](ReconnectInPlace& t, TMainForm& f) {
         return t.Streaming() && t.Pump([&] { return f.ReadoutWindow()->ReadingShownLive(); });
     }},
};

// After a lost link, the link made again from the service page (Connect, the
// head program) leaves the page its Back returns to able to measure, as a
// reconnect from Configuration does: Next, New and Start show the run's Stop
// and the head streams to it; the readout reads live.
TEST_P(ReconnectOnTheServicePage, BackLeavesThePageAbleToMeasure) {
    const TSvcReconnectCase& c = GetParam();
    NewHead();
    ASSERT_TRUE(ConnectAndStartUp());
    TMainForm& f = *form_;
    f.SetProgramMode(pgMenu);
    f.ModeButton(c.Button)->Click();
    ASSERT_EQ(f.MainNotebook->GetPageIndex(), c.Page);
    if (c.Before) c.Before(*this, f);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Streaming());

    ASSERT_TRUE(DropHead());
    f.OpenServicePage();
    ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgService);
    NewHead();
    ASSERT_TRUE(ConnectAndStartUp());
    f.ServicePage().SerwisWrocButton->Click();
    ASSERT_EQ(f.MainNotebook->GetPageIndex(), c.Page);
    EXPECT_EQ(Link().Condition(), TLinkCondition::Up);
    EXPECT_TRUE(c.Measures(*this, f)) << "the page does not measure after Back";
}

INSTANTIATE_TEST_SUITE_P(Pages, ReconnectOnTheServicePage, ::testing::ValuesIn(kSvcReconnects),
                         CaseTestName<TSvcReconnectCase>);

// The link made again on the service page by Connect alone, the head
// program never loaded: the link is open but the head streams nothing.
// Back, then Next says the head must be started and adds no cycle, so no
// empty cycle reaches the file.
TEST_F(ReconnectInPlace, ConnectWithoutTheHeadProgramThenNextRefusesAndAddsNoCycle) {
    NewHead();
    ASSERT_TRUE(ConnectAndStartUp());
    TMainForm& f = *form_;
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::Positioning)->Click();
    RcvPositioningRun(*this, f);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(DropHead());
    f.OpenServicePage();
    NewHead();
    ASSERT_TRUE(Connect());
    ASSERT_FALSE(Link().Acquisition.HeadReady.load());
    f.ServicePage().SerwisWrocButton->Click();
    ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgPositioning);
    const size_t asked = dialogs_.Requests().size();
    f.PositioningWindow()->NextButton->Click();
    EXPECT_FALSE(f.State().Modes.Run.Open());
    ASSERT_EQ(f.PositioningRun().CurrentCycles.Count(), 1) << "Next added a cycle the head cannot fill";
    EXPECT_EQ(f.PositioningRun().CurrentCycles[0].Punkt.Count(), 3);
    ASSERT_EQ(dialogs_.Requests().size(), asked + 1);
    EXPECT_EQ(dialogs_.Requests().back().Text, Text("ErrStartGlowicaNieUruchomiona"));
}

// Configuration › Interface left open follows the link: when the head drops
// the link, the state says so and Reconnect is offered at once; pressed, it
// brings a fresh head up and is greyed again.
TEST_F(ReconnectInPlace, TheInterfaceTabOffersReconnectOnceTheLinkDropsWhileOpen) {
    NewHead();
    ASSERT_TRUE(ConnectAndStartUp());
    struct TSeen {
        bool Before = true, Dropped = false, After = false, Ended = false, Greyed = false;
        std::string State;
    } seen;
    test::WhenModal<TKonfiguracjaForm>(
        shell_->App(),
        [&](TKonfiguracjaForm& d) {
            seen.Before = d.InterfejsStanPolaczeniaButton->GetEnabled();
            seen.Dropped = DropHead();
            seen.After = d.InterfejsStanPolaczeniaButton->GetEnabled();
            seen.State = d.InterfejsStanPolaczeniaEdit->GetText();
            if (seen.After) {
                NewHead();
                const int ended = startupsEnded_.load();
                d.InterfejsStanPolaczeniaButton->UserClick();
                timers_.Advance(500);
                timers_.Advance(500);
                seen.Ended = Pump([&] { return startupsEnded_.load() > ended; }, 60000);
                Pump([] { return false; }, 20);
                seen.Greyed = !d.InterfejsStanPolaczeniaButton->GetEnabled();
            }
            d.AnulujButton->UserClick();
        },
        20000);
    form_->ConfigurationDialogs().ShowConfigurationDialog();
    EXPECT_FALSE(seen.Before) << "Reconnect offered on a link that is up";
    ASSERT_TRUE(seen.Dropped);
    EXPECT_EQ(seen.State, Text(LinkConditionKey(TLinkCondition::Lost)));
    ASSERT_TRUE(seen.After) << "Reconnect stayed greyed after the link dropped";
    EXPECT_TRUE(seen.Ended);
    EXPECT_TRUE(seen.Greyed);
    EXPECT_TRUE(Link().Acquisition.HeadReady.load());
    EXPECT_EQ(Link().Condition(), TLinkCondition::Up);
}

}  // namespace
}  // namespace qmx
