// Straightness runs in the running program against the head emulator whose
// machine line is known: a bow of 20 µm with the laser tilted 20 µm per
// metre against the axis, read by angle, Wollaston and 3D optics station by
// station (3D also reads a horizontal line). After Stop the page's
// deviations from the end-point line, in the run and on the charts, are the
// lines that a Python model gives, within the head's resolution.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/engine/series_types.h"
#include "core/controls/real_spin_edit.h"
#include "head_emulator_core.h"
#include "link/frame_paced_clock.h"
#include "link/head_link.h"
#include "link/scaled_clock.h"
#include "link/signal_thread.h"
#include "modes/pages/common/page_texts.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "modes/sampling/straightness_sampling.h"
#include "motion_script.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

constexpr double kBow = 0.020;  // mm
constexpr double kTilt = 2e-5;  // mm per mm
constexpr int kStations = 20;
constexpr double kBase = 100;  // mm
constexpr double kSideUm = 6;  // 3D: the horizontal line's sine

// The program's clock, ten times as fast as the head's while frames come.
using TProgramClock = test::TFramePacedClock<10>;
void StartPacing(test::TScaledClock<10>&) {}
template <int64_t kScale>
void StartPacing(test::TFramePacedClock<kScale>& clock) {
    clock.Pace(true);
}
void NoteFrame(test::TScaledClock<10>&) {}
template <int64_t kScale>
void NoteFrame(test::TFramePacedClock<kScale>& clock) {
    clock.NoteFrame();
}

// The head (the emulator, on real time) silent for 0.7 s after a frame, as
// a loaded computer leaves it now and then: the signal unit's miss count
// (its waits and pauses after a frame) must not run out on the program's
// clock meanwhile, or the run ends with the link lost under a healthy head.
TEST(StraightnessProfileClock, AHeadSilentForALoadedMomentKeepsItsLink) {
    TProgramClock clock;
    StartPacing(clock);
    NoteFrame(clock);
    const uint64_t start = clock.TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const int64_t budget = (kMissesToleratedAfterFrame + 1) * (kSignalWaitMs + kSignalMissPauseMs);
    EXPECT_LT(int64_t(clock.TickCount() - start), budget);
}

class StraightnessProfileRun : public ::testing::Test {
protected:
    void TearDown() override {
        if (shell_) {
            dialogs_.AnswerMessage(mrNo);  // the close asks for the unsaved run
            if (shell_->MainForm()) shell_->MainForm()->Close();
            shell_->Link().Shutdown();
        }
        shell_.reset();
        if (emu_) emu_->Stop();
        folder_.reset();
    }

    // The program on the emulated head, started up, on the menu page. Fine
    // resolution (a sixteenth of a count) and no distance smoothing: each
    // station's reading is its own.
    void Open() {
        test::EnsureGuiSession();
        folder_ = std::make_unique<test::TShellFolder>("qmx_straightness_profile_");
        emu_ = std::make_unique<test::THeadEmulator>();
        ASSERT_TRUE(emu_->OpenPty());
        ASSERT_TRUE(emu_->Start());
        std::ofstream(folder_->SettingsFile())
            << "[Options]\nType_Connection=0\nOptics_Resolution=1\n[Service Parameter]\nDistance_Filter=0\n";
        shell_ = std::make_unique<TQmxApplication>(
            folder_->Options(dialogs_, timers_, clock_, [] { return std::vector<std::string>{}; }));
        fs::create_directories(folder_->Root / "sysfs");
        THeadLink& link = shell_->Link();
        link.Driver.SetSysfsRoot((folder_->Root / "sysfs").string());
        link.Driver.SetUseLibFtdi(false);
        shell_->CreateMainForm();
        TMainForm& f = *shell_->MainForm();
        // A pty has no DTR: each reset of the start-up also tells the emulator.
        link.Startup.Display.ResetHead = [&link, this] {
            link.ResetHead();
            emu_->Reset();
        };
        link.Driver.SetExtraDevices({{emu_->PtyPath(), "QMX50 emulated", "EMU1"}});
        // The program's clock keeps the pace of the frames it takes, from
        // the start-up on: its requests, whose replies are no frames, wait
        // for the head in real time, as on a machine, however long a loaded
        // computer keeps either side waiting.
        const auto show = link.Signal.Display.ShowFrame;
        link.Signal.Display.ShowFrame = [this, show](const TSignalFrameView& v) {
            NoteFrame(clock_);
            // A frame of the sample stream shows the last reading again with
            // no count of its own (0); a count of 0 reads 0.
            if (v.HasReadout && (v.CounterValue != 0 || v.Value == 0)) shownCount_ = v.CounterValue;
            if (show) show(v);
        };
        StartPacing(clock_);
        f.SetProgramMode(pgService);
        f.SerwisPolaczenieRSRadioButton->UserClick();
        f.SerwisPolaczenieSzukajButton->UserClick();
        f.SerwisPolaczenieUSBRadioButton->UserClick();
        f.SerwisPolaczeniePolaczButton->UserClick();
        ASSERT_TRUE(link.State.LinkConnected.load());
        if (!link.Acquisition.HeadReady.load()) link.StartHeadStartup();
        ASSERT_TRUE(test::PumpUntil(
            *shell_, [&] { return link.Acquisition.HeadReady.load(); }, 30000));
        f.SetProgramMode(pgMenu);
    }

    // The pace of the averaging timer's ticks (100 ms) against the head's
    // frames: the head's frame rate against the timer is the test's, however
    // fast or slowly the machine runs it.
    struct TTickPace {
        const TOdczytSygnaluThread* Thread = nullptr;
        int64_t Station = -1;  // the head's, as last looked at
        bool Arrived = false;  // a frame from the station has reached the page
        uint64_t LastTick = 0;  // frames seen at the last step
        std::chrono::steady_clock::time_point Moved{};  // when the station was last looked at anew
        bool Lost = false;  // the station never showed: the run is given up
    };

    // A tick is due once the head, moved on to the station after the last
    // one stored, has been shown there in a frame the page took, and the
    // signal thread has handed framesPerTick whole frames to the page since
    // (since the last tick). Frames the head sent before the move may still
    // be on their way on a loaded machine: they neither time the station's
    // pause and wait nor give its reading. (Counts equal at both stations
    // make the frames before the move as good as those after it.)
    bool TickDue(TTickPace& pace, uint64_t framesPerTick) {
        const TOdczytSygnaluThread* thread = shell_->Link().Signal.Thread();
        const uint64_t seen = thread ? thread->FramesSeen() : 0;
        const int64_t station = stored_.load();
        const auto now = std::chrono::steady_clock::now();
        if (thread != pace.Thread || station != pace.Station) pace = {thread, station, false, seen, now, false};
        if (!pace.Arrived) {
            // Every frame the page takes from here on is one of the station's,
            // once the head has also carried out every zeroing the program
            // has sent it (the run's start may send one): it does so while
            // still at the station.
            pace.Arrived = shownCount_ == profile_->CountAt(station) && ZeroingsDone();
            pace.LastTick = seen;
            // A limit that only ends a run whose head never shows the station.
            if (!pace.Arrived && now - pace.Moved > std::chrono::seconds(60)) {
                ADD_FAILURE() << "station " << station << " never showed: the head reads " << shownCount_
                              << " counts, the station " << profile_->CountAt(station) << "; zeroings sent "
                              << shell_->Link().State.CounterZeroings.load() << ", taken " << ZeroingsTaken()
                              << ", done " << emu_->Simulator().Zeroings();
                pace.Lost = true;
            }
            return false;
        }
        // The frame counted at the last step may still have been in hand;
        // those after it were handed over whole since.
        if (seen < pace.LastTick + framesPerTick + 1) return false;
        pace.LastTick = seen;
        return true;
    }

    // The zeroing frames (0xB0, 72) the head has taken from the link so far.
    uint64_t ZeroingsTaken() const {
        const std::vector<uint8_t> log = emu_->CommandLog();
        constexpr size_t kFrame = 8;
        uint64_t n = 0;
        for (size_t k = 0; k + kFrame <= log.size();) {
            if (log[k] != 0xAA) {
                ++k;
                continue;
            }
            n += log[k + 1] == 0xB0 && log[k + 2] == 72;
            k += kFrame;
        }
        return n;
    }

    // The head has carried out every zeroing the program has sent it: the
    // link has nothing left to send or send again (a frame whose
    // acknowledgement came late goes again, and the head zeroes again),
    // each reached the head, and it has done as many as it took.
    bool ZeroingsDone() const {
        if (!shell_->Link().Send.WaitUntilSent(0)) return false;
        const uint64_t taken = ZeroingsTaken();
        return taken >= shell_->Link().State.CounterZeroings.load() && emu_->Simulator().Zeroings() >= taken;
    }

    // Pumps the window until done, the timer stepped at the ticks due. The
    // stations follow the points stored.
    bool PumpStations(const std::function<bool()>& done, int realMs, uint64_t framesPerTick) {
        const TStraightnessRun& run = shell_->MainForm()->Sampling()->StraightnessRun;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
        TTickPace pace;
        for (;;) {
            shell_->App().ProcessMessages();
            stored_ = run.CurrentCycles.Count() ? run.CurrentCycles[0].Punkt.Count() : 0;
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end || pace.Lost) return false;
            if (TickDue(pace, framesPerTick)) timers_.Advance(100);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    // Enters the page with the method on the profile's machine, timed
    // acceptance of a tenth of a second; Start is shown.
    TStraightnessPageWindow& Enter(uint8_t method, uint8_t reference, const test::TStraightnessProfileOptions& o) {
        TMainForm& f = *shell_->MainForm();
        stored_ = 0;
        profile_ = std::make_unique<test::TStraightnessProfile>(o, stored_);
        emu_->Simulator().SetMotionSource(profile_->Source());
        auto* w = dynamic_cast<TStraightnessPageWindow*>(&f.PageFace(pgStraightness));
        EXPECT_NE(w, nullptr);
        f.MenuItem("CzasoweZaliczenieMenuItem")->Click();
        f.State().Modes.StraightnessMethod = method;
        f.State().Modes.StraightnessReference = reference;
        shell_->Settings.BaseLength = o.BaseLength;
        f.ModeButton(TModeButton::Straightness)->Click();
        // The entry zeroes the head's counter. The head carries its commands
        // out in its own time, which a loaded machine may hold up (the
        // start-up's zeroings among them) until the run has moved it on
        // from station 0: its counts would all be short by that station's
        // from then on. The run starts once it has carried them out.
        EXPECT_TRUE(test::PumpUntil(*shell_, [&] { return ZeroingsDone(); }, 30000))
            << "zeroings sent " << shell_->Link().State.CounterZeroings.load() << ", taken "
            << ZeroingsTaken() << ", done " << emu_->Simulator().Zeroings();
        w->ProstoliniowoscPomiarCzasRealSpinEdit->SetValue(0.1);
        EXPECT_TRUE(w->ProstoliniowoscPomiarStartButton->GetVisible())
            << w->ProstoliniowoscPomiarKomunikatLabel->GetCaption();
        return *w;
    }

    int Points() const {
        const TStraightnessRun& run = shell_->MainForm()->Sampling()->StraightnessRun;
        return run.CurrentCycles.Count() ? run.CurrentCycles[0].Punkt.Count() : 0;
    }

    // A timed run of stations_ stations of the bow (and, in 3D, the side
    // line); its page after Stop.
    TStraightnessPageWindow& Measure(uint8_t method, double sideUm = 0, uint64_t framesPerTick = 2) {
        test::TStraightnessProfileOptions o;
        o.Optics = method == smAngular ? test::TStraightnessOptics::Angle
            : method == sm3D           ? test::TStraightnessOptics::ThreeD
                                       : test::TStraightnessOptics::Wollaston;
        o.BaseLength = kBase;
        const double length = (stations_ - 1) * kBase;
        const auto bow = test::TStraightnessProfile::Bow(kBow, length);
        o.Height = [bow](double x) { return bow(x) + kTilt * x; };
        o.Side = [sideUm, length](double x) { return sideUm / 1000 * std::sin(2 * M_PI * x / length); };
        o.MmPerCount = 0.000158 / 16;
        o.Stations = stations_;
        TStraightnessPageWindow& w = Enter(method, srEndPoints, o);
        w.ProstoliniowoscPomiarStartButton->Click();
        EXPECT_TRUE(PumpStations([&] { return Points() >= stations_; }, 120000, framesPerTick))
            << Points() << " stations";
        w.ProstoliniowoscPomiarStartButton->Click();  // Stop
        return w;
    }

    // A timed run of the method to the station limit on a line longer than
    // it: the station's wait and the pause after it each run out over one
    // step of the timer (their ticks in one go), one tick a step otherwise.
    // Returns the real seconds the run took.
    double RunToTheLimit(uint8_t method, int limit = kStraightnessStationLimit) {
        TMainForm& f = *shell_->MainForm();
        f.Sampling()->StraightnessStationLimit = limit;
        stations_ = limit + 8;
        test::TStraightnessProfileOptions o;
        o.Optics = method == smWollaston ? test::TStraightnessOptics::Wollaston
            : method == sm3D             ? test::TStraightnessOptics::ThreeD
                                         : test::TStraightnessOptics::Angle;
        o.BaseLength = kBase;
        const double length = (stations_ - 1) * kBase;
        const auto bow = test::TStraightnessProfile::Bow(kBow, length);
        o.Height = [bow](double x) { return bow(x) + kTilt * x; };
        o.MmPerCount = 0.000158 / 16;
        o.Stations = stations_;
        TStraightnessPageWindow& w = Enter(method, srEndPoints, o);
        dialogs_.AnswerMessage(mrOk);  // the limit's message
        const size_t requestsBefore = dialogs_.Requests().size();
        const auto start = std::chrono::steady_clock::now();
        w.ProstoliniowoscPomiarStartButton->Click();
        EXPECT_TRUE(f.State().Modes.Run.Running());
        const TStraightnessRun& run = f.Sampling()->StraightnessRun;
        const auto end = start + std::chrono::minutes(20);
        TTickPace pace;
        while (f.State().Modes.Run.Running() && std::chrono::steady_clock::now() < end && !pace.Lost) {
            shell_->App().ProcessMessages();
            stored_ = run.CurrentCycles.Count() ? run.CurrentCycles[0].Punkt.Count() : 0;
            if (TickDue(pace, 2)) {
                const int countdown = f.State().Fields.AveragingCountdown;
                timers_.Advance(countdown > 1 ? (countdown - 1) * 100 : 100);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        shell_->App().ProcessMessages();
        EXPECT_FALSE(f.State().Modes.Run.Running()) << Points() << " stations";
        EXPECT_TRUE(shell_->Link().Acquisition.HeadReady.load()) << "the link was lost at " << Points();
        // Every station stored once, in order, then the limit's message once.
        EXPECT_EQ(Points(), limit);
        const TPunkt& points = run.CurrentCycles[0].Punkt;
        int disorder = 0;
        for (int i = 1; i < points.Count(); ++i) disorder += !(points[i].Dystans > points[i - 1].Dystans);
        EXPECT_EQ(disorder, 0);
        int limitMessages = 0;
        const std::string message = WithNumber(shell_->Language().GetLanguageText("ErrZaDuzLiczPunkt"), limit + 1);
        for (size_t i = requestsBefore; i < dialogs_.Requests().size(); ++i)
            limitMessages += dialogs_.Requests()[i].Text == message;
        EXPECT_EQ(limitMessages, 1) << message;
        EXPECT_TRUE(dialogs_.Failures().empty());
        std::printf("straightness limit run, method %d: %d stations in %.1f s\n", int(method), Points(), seconds);
        return seconds;
    }

    // The Python model's deviations, µm: the vertical line's, then, with a
    // side line, the horizontal one's.
    std::vector<std::vector<double>> Expected(double sideUm = 0) const {
        const std::string script =
            std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR + "/tests/app/straightness_profile.py'";
        std::ostringstream args;
        args << " " << kBow << " " << kTilt << " " << stations_ << " " << kBase;
        if (sideUm != 0) args << " " << sideUm;
        const test::TCommandResult r = test::RunCommand(script + args.str());
        EXPECT_EQ(r.ExitCode, 0) << r.Out;
        std::istringstream in(r.Out);
        std::vector<std::vector<double>> out(sideUm != 0 ? 2 : 1);
        for (std::string row; std::getline(in, row);) {
            std::istringstream cells(row);
            for (auto& column : out) {
                double d = 0;
                cells >> d;
                column.push_back(d);
            }
        }
        return out;
    }

    // The deviations from the end-point line, in the run and on the chart,
    // against the model; positions at whole bases (3D: as read, ascending).
    void ExpectProfile(TStraightnessPageWindow& w, double toleranceUm, double sideUm = 0) {
        const std::vector<std::vector<double>> expected = Expected(sideUm);
        ASSERT_EQ(expected[0].size(), size_t(stations_));
        const TStraightnessRun& run = shell_->MainForm()->Sampling()->StraightnessRun;
        ASSERT_EQ(run.StraightnessCycles.Count(), 1);
        const TPunkt& line = run.StraightnessCycles[0].Punkt;
        ASSERT_EQ(line.Count(), stations_);
        const TLineSeries* charts[] = {w.ProstoliniowoscPionowyPomiarLineSeries.As<TLineSeries>(),
                                       w.ProstoliniowoscPoziomyPomiarLineSeries.As<TLineSeries>()};
        for (size_t c = 0; c < expected.size(); ++c) ASSERT_EQ(charts[c]->PointCount(), stations_) << c;
        for (int i = 0; i < stations_; ++i) {
            if (sideUm == 0) {
                EXPECT_NEAR(line[i].Dystans, i * kBase, 1e-9) << i;
            } else {
                // The wavelength the program computes with differs from the emulator's.
                EXPECT_NEAR(line[i].Dystans, i * kBase, i * kBase * 0.003) << i;
                if (i > 0) {
                    EXPECT_GT(line[i].Dystans, line[i - 1].Dystans) << i;
                }
            }
            for (size_t c = 0; c < expected.size(); ++c) {
                const double e = expected[c][size_t(i)];
                EXPECT_NEAR((c == 0 ? line[i].Xa : line[i].Xr) * 1000, e, toleranceUm)
                    << (c == 0 ? "vertical" : "horizontal") << ", station " << i;
                EXPECT_NEAR(charts[c]->YValues().GetValueAt(i), e, toleranceUm)
                    << (c == 0 ? "vertical" : "horizontal") << " chart, point " << i;
            }
        }
        // The span label: the model's span, to its tenth of a micrometre.
        const auto [low, high] = std::minmax_element(expected[0].begin(), expected[0].end());
        const std::string label = w.ProstoliniowoscWykresPionowyDsLabel->GetCaption();
        const size_t at = label.find("Ds: ");
        ASSERT_NE(at, std::string::npos) << label;
        EXPECT_NEAR(std::stod(label.substr(at + 4)), *high - *low, 2 * toleranceUm + 0.05) << label;
    }

    std::unique_ptr<test::TShellFolder> folder_;
    std::unique_ptr<test::THeadEmulator> emu_;
    std::unique_ptr<test::TStraightnessProfile> profile_;
    std::atomic<int64_t> stored_{0};
    // The head's count in the last reading shown (window thread); none yet.
    int64_t shownCount_ = std::numeric_limits<int64_t>::min();
    int stations_ = kStations;
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    TProgramClock clock_;
    std::unique_ptr<TQmxApplication> shell_;
};

// One count is 0.0099 µm of path: through the 50.8 mm arm on a 100 mm base
// 0.02 µm of height, carried on from station to station; the wavelength the
// program computes with differs from the emulator's by about 0.2 %.
TEST_F(StraightnessProfileRun, AngleOpticsShowTheMachinesBow) {
    Open();
    if (HasFatalFailure()) return;
    ExpectProfile(Measure(smAngular), 0.06);
}

// One count is 0.0099 µm of path, 0.31 µm of Wollaston deviation.
TEST_F(StraightnessProfileRun, WollastonOpticsShowTheMachinesBow) {
    Open();
    if (HasFatalFailure()) return;
    ExpectProfile(Measure(smWollaston), 0.25);
}

// The beam position channels read 18 counts a micrometre: each station within
// half a count, the end points' line within as much again. A timed station
// stores the side readings smoothed from the start of its last 3 seconds on;
// they start from the channels as read then, each the mean of the last 16
// beam frames ("XY_Averange"). With four frames a tick those hold the station
// alone by then (the half-second pause and a tick: 24 frames), so nothing of
// the station before is left. (At two frames a tick the mean still held some
// of it and the stations came out up to half a micrometre short.)
TEST_F(StraightnessProfileRun, ThreeDOpticsShowBothLinesOfTheMachine) {
    Open();
    if (HasFatalFailure()) return;
    stations_ = 10;  // 35 ticks a station
    ExpectProfile(Measure(sm3D, kSideUm, 4), 1.0 / 18, kSideUm);
}

// Each method to the station limit: all stations stored in order, then the
// limit's message once; the run ends there with the link kept. The limit of
// 40 stations here; the program's 1023 take a few minutes each and are run
// by hand,
//   qmx_app_tests --gtest_also_run_disabled_tests --gtest_filter='*StraightnessLimitRun.DISABLED_*'
class StraightnessLimitRun : public StraightnessProfileRun, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(StraightnessLimitRun, TheMethodRunsToAShortStationLimit) {
    Open();
    if (HasFatalFailure()) return;
    RunToTheLimit(GetParam(), 40);
}

TEST_P(StraightnessLimitRun, DISABLED_TheMethodRunsToTheStationLimit) {
    Open();
    if (HasFatalFailure()) return;
    EXPECT_EQ(kStraightnessLimitMessageCount, kStraightnessStationLimit + 1);
    RunToTheLimit(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Methods, StraightnessLimitRun, ::testing::Values(smAngular, smWollaston, sm3D, smPitchYaw));

}  // namespace
}  // namespace qmx
